<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="bg" tilewidth="64" tileheight="64" tilecount="4" columns="0">
 <grid orientation="orthogonal" width="1" height="1"/>
 <tile id="0">
  <image width="64" height="64" source="bg/bg_0.png"/>
 </tile>
 <tile id="1">
  <image width="64" height="64" source="bg/bg_1.png"/>
 </tile>
 <tile id="2">
  <image width="64" height="64" source="bg/bg_2.png"/>
 </tile>
 <tile id="3">
  <image width="64" height="64" source="bg/bg_3.png"/>
 </tile>
</tileset>
