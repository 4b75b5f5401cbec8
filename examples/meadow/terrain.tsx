<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="terrain" tilewidth="16" tileheight="16" tilecount="12" columns="8">
 <image source="terrain.png" width="128" height="32"/>
 <tile id="3">
  <animation>
   <frame tileid="3" duration="400"/>
   <frame tileid="4" duration="400"/>
   <frame tileid="5" duration="400"/>
  </animation>
 </tile>
 <tile id="8">
  <objectgroup draworder="index" id="2">
   <object id="1" x="5" y="0" width="6" height="14"/>
  </objectgroup>
 </tile>
 <tile id="9">
  <objectgroup draworder="index" id="2">
   <object id="1" x="1" y="4" width="14" height="11">
    <ellipse/>
   </object>
  </objectgroup>
 </tile>
</tileset>
