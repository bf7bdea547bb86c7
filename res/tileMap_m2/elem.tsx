<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="elem" tilewidth="64" tileheight="64" tilecount="80" columns="0">
 <grid orientation="orthogonal" width="1" height="1"/>
 <tile id="0">
  <image width="64" height="64" source="elem/elem_0.png"/>
 </tile>
 <tile id="1">
  <image width="64" height="64" source="elem/elem_1.png"/>
 </tile>
 <tile id="2">
  <image width="64" height="64" source="elem/elem_2.png"/>
 </tile>
 <tile id="3">
  <image width="64" height="64" source="elem/elem_3.png"/>
 </tile>
 <tile id="4">
  <image width="64" height="64" source="elem/elem_4.png"/>
 </tile>
 <tile id="5">
  <image width="64" height="64" source="elem/elem_5.png"/>
 </tile>
 <tile id="6">
  <image width="64" height="64" source="elem/elem_6.png"/>
 </tile>
 <tile id="7">
  <image width="64" height="64" source="elem/elem_7.png"/>
 </tile>
 <tile id="8">
  <image width="64" height="64" source="elem/elem_8.png"/>
 </tile>
 <tile id="9">
  <image width="64" height="64" source="elem/elem_9.png"/>
 </tile>
 <tile id="10">
  <image width="64" height="64" source="elem/elem_10.png"/>
 </tile>
 <tile id="11">
  <image width="64" height="64" source="elem/elem_11.png"/>
 </tile>
 <tile id="12">
  <image width="64" height="64" source="elem/elem_12.png"/>
 </tile>
 <tile id="13">
  <image width="64" height="64" source="elem/elem_13.png"/>
 </tile>
 <tile id="14">
  <image width="64" height="64" source="elem/elem_14.png"/>
 </tile>
 <tile id="15">
  <image width="64" height="64" source="elem/elem_15.png"/>
 </tile>
 <tile id="16">
  <image width="64" height="64" source="elem/elem_16.png"/>
 </tile>
 <tile id="17">
  <image width="64" height="64" source="elem/elem_17.png"/>
 </tile>
 <tile id="18">
  <image width="64" height="64" source="elem/elem_18.png"/>
 </tile>
 <tile id="19">
  <image width="64" height="64" source="elem/elem_19.png"/>
 </tile>
 <tile id="20">
  <image width="64" height="64" source="elem/elem_20.png"/>
 </tile>
 <tile id="21">
  <image width="64" height="64" source="elem/elem_21.png"/>
 </tile>
 <tile id="22">
  <image width="64" height="64" source="elem/elem_22.png"/>
 </tile>
 <tile id="23">
  <image width="64" height="64" source="elem/elem_23.png"/>
 </tile>
 <tile id="24">
  <image width="64" height="64" source="elem/elem_24.png"/>
 </tile>
 <tile id="25">
  <image width="64" height="64" source="elem/elem_25.png"/>
 </tile>
 <tile id="26">
  <image width="64" height="64" source="elem/elem_26.png"/>
 </tile>
 <tile id="27">
  <image width="64" height="64" source="elem/elem_27.png"/>
 </tile>
 <tile id="28">
  <image width="64" height="64" source="elem/elem_28.png"/>
 </tile>
 <tile id="29">
  <image width="64" height="64" source="elem/elem_29.png"/>
 </tile>
 <tile id="30">
  <image width="64" height="64" source="elem/elem_30.png"/>
 </tile>
 <tile id="31">
  <image width="64" height="64" source="elem/elem_31.png"/>
 </tile>
 <tile id="32">
  <image width="64" height="64" source="elem/elem_32.png"/>
 </tile>
 <tile id="33">
  <image width="64" height="64" source="elem/elem_33.png"/>
 </tile>
 <tile id="34">
  <image width="64" height="64" source="elem/elem_34.png"/>
 </tile>
 <tile id="35">
  <image width="64" height="64" source="elem/elem_35.png"/>
 </tile>
 <tile id="36">
  <image width="64" height="64" source="elem/elem_36.png"/>
 </tile>
 <tile id="37">
  <image width="64" height="64" source="elem/elem_37.png"/>
 </tile>
 <tile id="38">
  <image width="64" height="64" source="elem/elem_38.png"/>
 </tile>
 <tile id="39">
  <image width="64" height="64" source="elem/elem_39.png"/>
 </tile>
 <tile id="40">
  <image width="64" height="64" source="elem/elem_40.png"/>
 </tile>
 <tile id="41">
  <image width="64" height="64" source="elem/elem_41.png"/>
 </tile>
 <tile id="42">
  <image width="64" height="64" source="elem/elem_42.png"/>
 </tile>
 <tile id="43">
  <image width="64" height="64" source="elem/elem_43.png"/>
 </tile>
 <tile id="44">
  <image width="64" height="64" source="elem/elem_44.png"/>
 </tile>
 <tile id="45">
  <image width="64" height="64" source="elem/elem_45.png"/>
 </tile>
 <tile id="46">
  <image width="64" height="64" source="elem/elem_46.png"/>
 </tile>
 <tile id="47">
  <image width="64" height="64" source="elem/elem_47.png"/>
 </tile>
 <tile id="48">
  <image width="64" height="64" source="elem/elem_48.png"/>
 </tile>
 <tile id="49">
  <image width="64" height="64" source="elem/elem_49.png"/>
 </tile>
 <tile id="50">
  <image width="64" height="64" source="elem/elem_50.png"/>
 </tile>
 <tile id="51">
  <image width="64" height="64" source="elem/elem_51.png"/>
 </tile>
 <tile id="52">
  <image width="64" height="64" source="elem/elem_52.png"/>
 </tile>
 <tile id="53">
  <image width="64" height="64" source="elem/elem_53.png"/>
 </tile>
 <tile id="54">
  <image width="64" height="64" source="elem/elem_54.png"/>
 </tile>
 <tile id="55">
  <image width="64" height="64" source="elem/elem_55.png"/>
 </tile>
 <tile id="56">
  <image width="64" height="64" source="elem/elem_56.png"/>
 </tile>
 <tile id="57">
  <image width="64" height="64" source="elem/elem_57.png"/>
 </tile>
 <tile id="58">
  <image width="64" height="64" source="elem/elem_58.png"/>
 </tile>
 <tile id="59">
  <image width="64" height="64" source="elem/elem_59.png"/>
 </tile>
 <tile id="60">
  <image width="64" height="64" source="elem/elem_60.png"/>
 </tile>
 <tile id="61">
  <image width="64" height="64" source="elem/elem_61.png"/>
 </tile>
 <tile id="62">
  <image width="64" height="64" source="elem/elem_62.png"/>
 </tile>
 <tile id="63">
  <image width="64" height="64" source="elem/elem_63.png"/>
 </tile>
 <tile id="64">
  <image width="64" height="64" source="elem/elem_64.png"/>
 </tile>
 <tile id="65">
  <image width="64" height="64" source="elem/elem_65.png"/>
 </tile>
 <tile id="66">
  <image width="64" height="64" source="elem/elem_66.png"/>
 </tile>
 <tile id="67">
  <image width="64" height="64" source="elem/elem_67.png"/>
 </tile>
 <tile id="68">
  <image width="64" height="64" source="elem/elem_68.png"/>
 </tile>
 <tile id="69">
  <image width="64" height="64" source="elem/elem_69.png"/>
 </tile>
 <tile id="70">
  <image width="64" height="64" source="elem/elem_70.png"/>
 </tile>
 <tile id="71">
  <image width="64" height="64" source="elem/elem_71.png"/>
 </tile>
 <tile id="72">
  <image width="64" height="64" source="elem/elem_72.png"/>
 </tile>
 <tile id="73">
  <image width="64" height="64" source="elem/elem_73.png"/>
 </tile>
 <tile id="74">
  <image width="64" height="64" source="elem/elem_74.png"/>
 </tile>
 <tile id="75">
  <image width="64" height="64" source="elem/elem_75.png"/>
 </tile>
 <tile id="76">
  <image width="64" height="64" source="elem/elem_76.png"/>
 </tile>
 <tile id="77">
  <image width="64" height="64" source="elem/elem_77.png"/>
 </tile>
 <tile id="78">
  <image width="64" height="64" source="elem/elem_78.png"/>
 </tile>
 <tile id="79">
  <image width="64" height="64" source="elem/elem_79.png"/>
 </tile>
</tileset>
