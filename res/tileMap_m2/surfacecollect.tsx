<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="surfacecollect" tilewidth="64" tileheight="64" tilecount="2" columns="0">
 <grid orientation="orthogonal" width="1" height="1"/>
 <tile id="0">
  <image width="64" height="64" source="surfacecollect/surfacecollect_0.png"/>
 </tile>
 <tile id="1">
  <image width="64" height="64" source="surfacecollect/surfacecollect_1.png"/>
 </tile>
</tileset>
