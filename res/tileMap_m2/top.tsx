<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="top" tilewidth="64" tileheight="64" tilecount="10" columns="0">
 <grid orientation="orthogonal" width="1" height="1"/>
 <tile id="0">
  <image width="64" height="64" source="top/top_0.png"/>
 </tile>
 <tile id="1">
  <image width="64" height="64" source="top/top_1.png"/>
 </tile>
 <tile id="2">
  <image width="64" height="64" source="top/top_2.png"/>
 </tile>
 <tile id="3">
  <image width="64" height="64" source="top/top_3.png"/>
 </tile>
 <tile id="4">
  <image width="64" height="64" source="top/top_4.png"/>
 </tile>
 <tile id="5">
  <image width="64" height="64" source="top/top_5.png"/>
 </tile>
 <tile id="6">
  <image width="64" height="64" source="top/top_6.png"/>
 </tile>
 <tile id="7">
  <image width="64" height="64" source="top/top_7.png"/>
 </tile>
 <tile id="8">
  <image width="64" height="64" source="top/top_8.png"/>
 </tile>
 <tile id="9">
  <image width="64" height="64" source="top/top_9.png"/>
 </tile>
</tileset>
