<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="surface" tilewidth="64" tileheight="64" tilecount="16" columns="0">
 <grid orientation="orthogonal" width="1" height="1"/>
 <tile id="0">
  <image width="64" height="64" source="surface/surface_0.png"/>
 </tile>
 <tile id="1">
  <image width="64" height="64" source="surface/surface_1.png"/>
 </tile>
 <tile id="2">
  <image width="64" height="64" source="surface/surface_2.png"/>
 </tile>
 <tile id="3">
  <image width="64" height="64" source="surface/surface_3.png"/>
 </tile>
 <tile id="4">
  <image width="64" height="64" source="surface/surface_4.png"/>
 </tile>
 <tile id="5">
  <image width="64" height="64" source="surface/surface_5.png"/>
 </tile>
 <tile id="6">
  <image width="64" height="64" source="surface/surface_6.png"/>
 </tile>
 <tile id="7">
  <image width="64" height="64" source="surface/surface_7.png"/>
 </tile>
 <tile id="8">
  <image width="64" height="64" source="surface/surface_8.png"/>
 </tile>
 <tile id="9">
  <image width="64" height="64" source="surface/surface_9.png"/>
 </tile>
 <tile id="10">
  <image width="64" height="64" source="surface/surface_10.png"/>
 </tile>
 <tile id="11">
  <image width="64" height="64" source="surface/surface_11.png"/>
 </tile>
 <tile id="12">
  <image width="64" height="64" source="surface/surface_12.png"/>
 </tile>
 <tile id="13">
  <image width="64" height="64" source="surface/surface_13.png"/>
 </tile>
 <tile id="14">
  <image width="64" height="64" source="surface/surface_14.png"/>
 </tile>
 <tile id="15">
  <image width="64" height="64" source="surface/surface_15.png"/>
 </tile>
</tileset>
