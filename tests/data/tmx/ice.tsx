<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" name="ice" tilewidth="64" tileheight="64" tilecount="4" columns="2">
 <image source="ice.png" width="128" height="128"/>
</tileset>
