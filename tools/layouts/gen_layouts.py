#!/usr/bin/env python3
"""Writes the layouts of the progression screens (power panel, first-hero choice, hero layer and
its dialogs, bag, settings and shops) under res/lyt/. Positions are design units (1136 x 640,
y up); every root is a clear 1136 x 640 panel that the screen centres and fits, so a widget's
place reads as its place on a screen of the design size. The pictures a layout names are drawn
by tools/art/gen_art.py at the size the layout gives them: run it after this script.

    python3 tools/layouts/gen_layouts.py
"""
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
LYT = os.path.join(ROOT, "res", "lyt")

PANEL = "tex/common/panel_1.png"
INSETS = [40, 40, 80, 80]
INK = "#5b3a1e"
OUTLINE = {"color": "#3a1a00", "size": 2}


def widget(kind, name, pos=None, size=None, children=None, **keys):
    w = {"type": kind, "name": name}
    if pos is not None:
        w["position"] = list(pos)
    if size is not None:
        w["size"] = list(size)
    w.update(keys)
    if children:
        w["children"] = children
    return w


def text(name, pos, s="", size=20, colour="#ffffff", outline=True, **keys):
    extra = {"outline": OUTLINE} if outline else {}
    extra.update(keys)
    return widget("Text", name, pos, text=s, fontSize=size, textColor=colour, **extra)


def dark(name, pos, s="", size=20, **keys):
    return text(name, pos, s, size, INK, False, **keys)


# Pictures drawn at their own size (icons, heroes, titles); the others are panels the art
# generator draws small, stretched to the widget's size by nine-slice.
OWN_SIZE = ("tex/common/icon/", "tex/common/card_", "tex/common/shop/diamond_", "tex/common/set/switch_",
            "tex/common/card/lv", "tex/common/shop/Store", "tex/common/shop/Fortune", "tex/common/get_item/shine")


def image(name, pos, picture, size=None, children=None, **keys):
    if size is not None and "capInsets" not in keys and not picture.startswith(OWN_SIZE):
        keys["capInsets"] = INSETS
    return widget("ImageView", name, pos, size, children, image=picture, **keys)


def box(name, pos, size, children=None, picture=PANEL, **keys):
    return widget("ImageView", name, pos, size, children, image=picture, capInsets=INSETS, **keys)


def button(name, pos, size, picture="tex/common/button/button_green1.png", children=None, zoom=True, **keys):
    return widget("Button", name, pos, size, children, normal=picture, capInsets=[20, 20, 20, 20],
                  pressedZoom=zoom, **keys)


def caption_button(name, pos, size, picture="tex/common/button/button_green1.png", font=24, **keys):
    return button(name, pos, size, picture, [text("text", (size[0] / 2, size[1] / 2), "", font)], **keys)


def close(name, pos):
    return button(name, pos, (64, 64), "tex/common/button/close.png")


def icon_button(name, pos, size, picture="tex/common/button/button_green1.png"):
    """A price button: an icon on its left and the amount beside it."""
    return button(name, pos, size, picture, [
        image("icon", (34, size[1] / 2), "tex/common/icon/item/diamond.png", (40, 40)),
        text("text", (size[0] / 2 + 14, size[1] / 2), "", 22),
    ])


def root(name, children):
    return {"version": 1, "root": widget("Panel", name, None, (1136, 640), children, touchEnabled=False)}


def scroll(name, pos, size, children=None, **keys):
    return widget("ScrollView", name, pos, size, children, direction="vertical", innerSize=list(size), **keys)


# --- power panel -----------------------------------------------------------------------------
def buy_power():
    pack = []
    for i, x in enumerate((150, 400, 650), 1):
        pack += [
            image("item_bg_%d" % i, (x, 350), "tex/common/power/item_bg.png", (120, 120)),
            box("desc_bg_%d" % i, (x, 248), (210, 70), [dark("text", (105, 35), "", 18, wrapWidth=196, hAlign="center")],
                picture="tex/common/power/desc_bg.png"),
            icon_button("buy_bt_%d" % i, (x, 168), (190, 64)),
        ]
    bg = box("bg", (568, 320), (800, 540), [
        image("title_bg", (400, 520), "tex/common/power/head_plate.png", (320, 64), [text("title", (160, 32), "", 30)]),
        dark("text_1", (330, 448), "", 22), text("time", (500, 448), "", 22, "#e8453c", False),
    ] + pack + [
        dark("explain", (400, 110), "", 18),
        icon_button("buy_all_bt", (400, 52), (260, 66), "tex/common/button/button_33.png"),
        close("exit_bt", (780, 520)),
    ])
    return root("buy_power_root", [bg])


# --- in-battle buy panel of a prop: one copy or three --------------------------------------------
def buy_item_battle():
    bg = box("bg", (568, 320), (660, 440), [
        image("title_bg", (330, 425), "tex/common/power/head_plate.png", (320, 64), [text("text", (160, 32), "", 30)]),
        image("item_bg_1", (110, 300), "tex/common/power/item_bg.png", (110, 110)),
        dark("num_1", (110, 228), "", 24),
        dark("desc", (190, 350), "", 24, anchor=[0, 1]),
        icon_button("buy_bt_1", (540, 300), (180, 64)),
        image("item_bg_2", (110, 130), "tex/common/power/item_bg.png", (110, 110)),
        image("item_bg_3", (240, 130), "tex/common/power/item_bg.png", (110, 110)),
        dark("num_2", (175, 58), "", 24),
        icon_button("buy_bt_2", (540, 130), (180, 64), "tex/common/button/button_33.png"),
        close("exit_bt", (640, 420)),
    ])
    return root("buy_item_battle_root", [bg])


# --- first-hero choice -----------------------------------------------------------------------
def chose_role():
    def side(panel, display, label, btn, caption):
        return widget("Panel", panel, (0, 90), (360, 470), [
            box("frame", (180, 235), (360, 470), picture="tex/common/card/card_bg_6.png"),
            image("hero", (180, 280), "tex/common/card_img_all/%d.png" % display, (280, 300)),
            text(label, (180, 110), "", 28),
            button(btn, (180, 48), (200, 66), children=[text(caption, (100, 33), "", 26)]),
        ], touchEnabled=False)
    return root("choseRole_root", [side("panel_left", 6001, "ms_left", "left", "Text_5"),
                                   side("panel_right", 6006, "ms_right", "right", "Text_5_0")])


# --- hero change dialog ----------------------------------------------------------------------
def choose_hero():
    temp = widget("Panel", "temp", (0, 0), (200, 150), [
        box("card", (100, 75), (200, 150), picture="tex/common/card/card_bg_6.png"),
        image("state_bg", (158, 130), "tex/common/card/wcen.png", (76, 28), [text("state_tx", (38, 14), "", 16)]),
        image("head_bg", (56, 82), "tex/common/card/card_y_2.png", (96, 96)),
        dark("skill_desc", (100, 20), "", 12), dark("skill_desc_2", (100, 8), "", 12),
    ], visible=False, anchor=[0.5, 0.5])
    bg = box("bg", (568, 320), (760, 540), [
        temp,
        scroll("scrollView", (40, 110), (650, 370)),
        image("slider_bg", (720, 295), "tex/common/card/slider_bg.png", (16, 370),
              [image("slider", (8, 340), "tex/common/card/slider.png", (16, 60))]),
        caption_button("choose_bt", (380, 55), (220, 66)),
        close("exit_bt", (740, 520)),
    ])
    return root("choose_hero_root", [bg])


# --- hero layer --------------------------------------------------------------------------------
def card_node():
    left = image("left_bg", (300, 350), "tex/common/card/left_bg.png", (420, 420), [
        text("left_name", (210, 392), "", 28),
        image("state_bg", (360, 392), "tex/common/card/wcen.png", (96, 34), [text("state_tx", (48, 17), "", 18)]),
        button("lv_img", (52, 392), (64, 64), "tex/common/card/lv1.png"),
        image("hdg", (210, 300), "tex/common/tips.png", (260, 96), [dark("Text_2", (130, 48), "", 16)], visible=False),
    ])
    bg = box("bg", (568, 320), (1080, 620), [
        caption_button("jz_bt", (150, 612), (200, 56), "tex/common/button/button_7.png", 22),
        left,
        image("skill_desc_bg", (300, 100), "tex/common/card/skill_bg.png", (420, 84), [dark("text", (210, 42), "", 16)]),
        button("up_lv_bt", (220, 32), (200, 60), children=[text("text_py", (100, 40), "", 20), text("text_sl", (100, 16), "", 16)]),
        image("Image_1", (420, 32), "tex/common/icon/item/coin.png", (48, 48), [dark("Text_1", (80, 24), "", 20)]),
        text("title_1", (800, 575), "", 24),
        image("cur_battle_bg", (800, 470), "tex/common/card/card_head_bg_2.png", (140, 160),
              [text("cur_battle_name", (70, 14), "", 18)]),
        text("title_2", (800, 370), "", 24),
        scroll("ScrollView", (585, 20), (430, 330)),
        close("exit_bt", (1060, 600)),
    ])
    return root("card_root", [bg])


def unlock_card():
    bg = box("bg", (568, 320), (620, 440), [
        text("title", (310, 405), "", 30),
        image("card_bg", (140, 230), "tex/common/card_jianying/6002.png", (180, 200)),
        dark("name_1", (300, 330), "", 22), dark("name_2", (440, 330), "", 22),
        dark("desc_1", (390, 280), "", 20),
        button("recruit_bt", (310, 55), (240, 66), children=[
            text("text", (80, 33), "", 24),
            image("icon", (160, 33), "tex/common/icon/item/jigsaw.png", (36, 36)),
            text("num", (205, 33), "", 22)]),
        close("exit_bt", (600, 420)),
    ])
    return root("unlock_card_root", [bg])


def get_hero():
    return root("get_hero_root", [
        image("shine", (568, 360), "tex/common/get_item/shine.png", (520, 520)),
        image("hero_img", (568, 360), "tex/common/card_img_all/6001.png", (300, 360)),
        text("name", (568, 150), "", 32),
        caption_button("exit_bt", (568, 70), (220, 66)),
    ])


# --- bag -------------------------------------------------------------------------------------
def knapsack():
    bg = box("bg", (568, 320), (900, 560), [
        caption_button("item_bt", (130, 540), (180, 56), "tex/common/button/button_7.png", 22, enabled=False),
        caption_button("ornament_bt", (320, 540), (180, 56), "tex/common/button/button_4.png", 22),
        scroll("ScrollView", (40, 40), (820, 450)),
        close("exit_bt", (880, 540)),
    ])
    return root("knapsack_root", [bg])


# --- settings ----------------------------------------------------------------------------------
def switch(name, pos, caption):
    return widget("Panel", name, pos, (120, 48), [
        widget("Panel", "on_panel", (0, 0), (120, 48), [
            image("on", (60, 24), "tex/common/set/switch_on.png", (120, 48)), text("txt", (40, 24), "ON", 18)],
            touchEnabled=False),
        widget("Panel", "off_panel", (0, 0), (120, 48), [
            image("off", (60, 24), "tex/common/set/switch_off.png", (120, 48)), text("txt", (80, 24), "OFF", 18)],
            touchEnabled=False, visible=False),
    ] + ([dark(caption, (-90, 24), "", 22)] if caption else []))


def set_node():
    bg = box("bg", (568, 320), (820, 540), [
        button("head_bg", (130, 420), (140, 140), "tex/common/set/head_bg.png", [
            image("head_img", (70, 70), "tex/common/icon/item/head_1.png", (110, 110))], zoom=False),
        image("name_bg", (390, 460), "tex/common/set/name_bg.png", (300, 50), [
            dark("text", (50, 25), "", 20), dark("name", (170, 25), "", 22)]),
        button("set_name_bt", (580, 460), (60, 50), "tex/common/set/edit.png"),
        dark("id", (390, 400), "", 20),
        dark("stage_title", (330, 350), "", 20), dark("stage", (470, 350), "", 22),
        switch("music_bg", (560, 250), "music_tx"),
        switch("eff_bg", (560, 180), "eff_tx"),
        switch("push_bg", (560, 110), "push_tx"),
        button("kefu_bt", (150, 180), (180, 64), children=[text("kefu_tx", (90, 32), "", 20)]),
        caption_button("exit_login_bt", (150, 100), (180, 64), "tex/common/button/button_33.png", 20),
        dark("version", (410, 30), "", 18),
        close("exit", (800, 520)),
    ])
    return root("set_root", [bg])


def set_head():
    head = widget("Panel", "head_img", (0, 0), (120, 120), [
        button("head_btn", (60, 60), (120, 120), "tex/common/set/head_bg.png", [
            image("img", (60, 60), "tex/common/icon/item/head_1.png", (100, 100))], zoom=False,
            disabled="tex/common/set/head_pick.png"),
    ], touchEnabled=False)
    bg = box("bg", (568, 320), (520, 540), [
        head,
        scroll("ScrollView", (50, 110), (420, 380)),
        caption_button("ok_btn", (260, 55), (200, 64)),
        close("exit", (500, 520)),
    ])
    return root("set_head_root", [bg])


def field(name, pos, size, max_length=0):
    return widget("TextField", name, pos, size, placeholder="", fontSize=22, textColor=INK,
                  placeholderColor="#a08060", maxLength=max_length)


def set_nickname():
    bg = box("bg", (568, 320), (560, 320), [
        dark("name_txt", (280, 270), "", 26),
        image("field_bg", (280, 180), "tex/common/set/field_bg.png", (420, 60)),
        field("name_field", (280, 180), (400, 50), 16),
        button("ok_btn", (280, 60), (200, 64), children=[text("ok_txt", (100, 32), "", 24)]),
        close("exit", (540, 300)),
    ])
    return root("set_nickname_root", [bg])


def set_service():
    bg = box("bg", (568, 320), (640, 500), [
        dark("name_txt", (320, 450), "", 26),
        image("title_bg", (320, 370), "tex/common/set/field_bg.png", (520, 60)),
        field("name_field", (320, 370), (500, 50), 64),
        image("content_bg", (320, 220), "tex/common/set/field_bg.png", (520, 200)),
        field("content_field", (320, 220), (500, 190), 2000),
        button("ok_btn", (320, 60), (200, 64), children=[text("ok_txt", (100, 32), "", 24)]),
        close("exit", (620, 480)),
    ])
    return root("set_service_root", [bg])


# --- shops -----------------------------------------------------------------------------------
def shop_nor():
    temp_item = widget("Panel", "temp_item", (0, 0), (190, 240), [
        box("card", (95, 120), (190, 240), picture="tex/common/shop/item_bg.png"),
        image("tips", (160, 214), "tex/common/shop/yellow_tips.png", (64, 40), [text("explain", (32, 20), "", 14)]),
        dark("surp_num", (95, 60), "", 15),
        text("num", (140, 100), "", 20),
        icon_button("buy_bt", (95, 24), (150, 48)),
    ], visible=False, anchor=[0.5, 0.5])
    temp_package = widget("Panel", "temp_package", (0, 0), (260, 300), [
        box("card", (130, 150), (260, 300), picture="tex/common/shop/package_bg.png"),
        image("tips", (220, 274), "tex/common/shop/yellow_tips.png", (80, 44), [text("text", (40, 22), "", 15)]),
        text("title", (130, 270), "", 22),
        dark("surp_num", (130, 64), "", 15),
        icon_button("buy_bt", (130, 26), (170, 50)),
    ], visible=False, anchor=[0.5, 0.5])
    bg = box("bg", (568, 320), (1000, 600), [
        image("title_bg", (500, 590), "tex/common/shop/head_plate.png", (320, 70), [
            image("title", (160, 35), "tex/common/shop/Store.png", (240, 60)),
            dark("explain", (160, -40), "", 16)]),
        temp_item, temp_package,
        caption_button("item_bt", (70, 470), (120, 60), "tex/common/button/button_7.png", 20),
        caption_button("package_bt", (70, 380), (120, 60), "tex/common/button/button_7.png", 20),
        dark("explain", (560, 30), "", 16),
        scroll("ScrollView", (140, 50), (820, 460)),
        image("slider_bg", (975, 290), "tex/common/card/slider_bg.png", (16, 480),
              [image("slider", (8, 450), "tex/common/card/slider.png", (16, 60))]),
        close("exit_bt", (990, 590)),
    ])
    return root("shop_root", [bg])


def shop_zuanshi():
    row = widget("Panel", "item_img", (0, 0), (260, 250), [
        box("card", (130, 125), (260, 250), picture="tex/common/shop/item_bg.png"),
        image("zuanshi_img", (130, 150), "tex/common/shop/diamond_1.png", (130, 110)),
        text("reward_txt", (130, 72), "", 24),
        image("zeng_img", (215, 215), "tex/common/shop/zeng.png", (80, 56), [
            text("zeng_txt", (40, 38), "", 16), text("z_txt", (40, 16), "", 16)], visible=False),
        button("buy_btn", (130, 26), (170, 50), children=[text("txt", (85, 25), "", 22)]),
    ], visible=False, anchor=[0.5, 0.5])
    bg = box("bg", (568, 320), (900, 580), [
        image("title_img2", (450, 565), "tex/common/shop/FortuneCatStore.png", (300, 70)),
        row,
        scroll("scrollView", (40, 30), (820, 490)),
        close("exit", (880, 560)),
    ])
    return root("shop_zuanshi_root", [bg])


LAYOUTS = {
    "common/buy_power_node.lyt": buy_power,
    "common/buy_item_battle.lyt": buy_item_battle,
    "choseRole/choseRole.lyt": chose_role,
    "card/choose_hero_node.lyt": choose_hero,
    "card/card_node.lyt": card_node,
    "card/unlock_card_node.lyt": unlock_card,
    "card/get_hero_node.lyt": get_hero,
    "knapsack/knapsack.lyt": knapsack,
    "set/set_node.lyt": set_node,
    "set/set_head.lyt": set_head,
    "set/set_nickname.lyt": set_nickname,
    "set/set_service.lyt": set_service,
    "shop/shop_nor.lyt": shop_nor,
    "shop/shop_zuanshi.lyt": shop_zuanshi,
}


def main():
    for path, build in LAYOUTS.items():
        full = os.path.join(LYT, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            json.dump(build(), f, indent=1, ensure_ascii=False)
            f.write("\n")
    print("gen_layouts: wrote %d layouts under res/lyt" % len(LAYOUTS))


if __name__ == "__main__":
    main()
