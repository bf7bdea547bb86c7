#!/usr/bin/env python3
"""Writes the design tables of the first game under res/ (all but the board's) and the text key
map game/shell/TextKeys.cpp. Run from anywhere: python3 tools/tables/gen_tables.py

ResourceConfig.json is shared with the board's generator: rows whose IdNumber this script does
not make are kept as they are on disk."""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
RES = os.path.join(ROOT, 'res')
sys.path.insert(0, HERE)

import textkeys  # noqa: E402
from texts import GAME_TEXTS, KEY_TEXTS  # noqa: E402

TEXTS = {}  # id -> (en, cn)


def text(tid, en, cn):
    assert tid not in TEXTS or TEXTS[tid] == (en, cn), tid
    TEXTS[tid] = (en, cn)
    return tid


def write(path, root_key, rows):
    full = os.path.join(RES, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    tmp = full + '.tmp'
    with open(tmp, 'w', encoding='utf-8') as f:
        json.dump({root_key: rows}, f, ensure_ascii=False, indent=1)
        f.write('\n')
    os.replace(tmp, full)


def items(pairs):
    return '|'.join('%d_%d' % p for p in pairs)


DIAMOND, COIN, COLA, SHIELD, DOUBLE_T, POWER, JIGS = 101001, 101002, 101003, 101004, 101005, 101006, 101007
CASH_A, CASH_B = 102001, 102002

# ---------------------------------------------------------------- resources and items
RESOURCES = [
    # id, icon, en name, cn name, en desc, cn desc, init
    (DIAMOND, 'diamond', 'Diamond', '钻石', 'Buys power, props and packs', '可购买体力、道具和礼包', 50),
    (COIN, 'coin', 'Coin', '金币', 'Earned by clearing stages', '通关获得的货币', 1000),
    (COLA, 'cola_can', 'Cola can', '可乐罐', 'A sweet currency for heroes', '用于英雄的甜蜜货币', 0),
    (SHIELD, 'shield', 'Shield', '护盾', 'Protects you in duels', '在对决中保护你', 0),
    (DOUBLE_T, 'double_spin', 'Double spin', '双倍卡', 'Doubles the next lucky-wheel prize', '使下一次转盘奖品翻倍', 1),
    (POWER, 'power', 'Power', '体力', 'Three points enter a stage', '进入关卡消耗3点体力', 30),
    (JIGS, 'jigsaw', 'Jigsaw piece', '拼图碎片', 'Collect them to recruit heroes', '收集碎片招募英雄', 0),
    (CASH_A, 'dollar', 'US dollar', '美元', 'Real money', '真实货币', 0),
    (CASH_B, 'dollar', 'US dollar', '美元', 'Real money', '真实货币', 0),
]

PROPS = [
    # id, type, icon, en, cn, en desc, cn desc, price1, price2, limited
    (201001, 1, 'power_s', 'Small power pack', '小体力包', 'Restores 1 power', '恢复1点体力', (DIAMOND, 5), (DIAMOND, 14), ''),
    (201002, 1, 'power_m', 'Power pack', '中体力包', 'Restores 5 power', '恢复5点体力', (DIAMOND, 20), (DIAMOND, 55), ''),
    (201003, 1, 'power_b', 'Big power pack', '大体力包', 'Restores 30 power', '恢复30点体力', (DIAMOND, 100), (DIAMOND, 280), ''),
    (202001, 2, 'add_step3', 'Extra moves', '加三步', 'Start the stage with 3 more moves', '开局增加3步', (COIN, 300), (COIN, 800), ''),
    (202002, 2, 'choco_bomb', 'Chocolate bomb', '巧克力炸弹', 'Start with a bomb on the board', '开局放置一个炸弹', (COIN, 500), (COIN, 1350), ''),
    (202003, 2, 'windmill', 'Windmill', '风车', 'Start with a colour bomb on the board', '开局放置一个同色炸弹', (DIAMOND, 10), (DIAMOND, 27), ''),
    (202004, 2, 'straw_bomb', 'Strawberry bomb', '草莓炸弹', 'Start with a big bomb on the board', '开局放置一个大炸弹', (COIN, 800), (COIN, 2100), ''),
    (203001, 3, 'hammer', 'Hammer', '锤子', 'Clears one object', '消除一个物体', (DIAMOND, 10), (DIAMOND, 27), ''),
    (203002, 3, 'forced_exchange', 'Swap glove', '强制交换', 'Swaps any two movable cells', '交换任意两个可移动的格子', (DIAMOND, 10), (DIAMOND, 27), ''),
    (203003, 3, 'reshuffle', 'Reshuffle', '重新洗牌', 'Reshuffles the board', '重新排列棋盘', (DIAMOND, 8), (DIAMOND, 21), ''),
    (203004, 3, 'sonic_ball', 'Sonic ball', '音速球', 'Turns an element into a bomb', '把一个元素变成炸弹', (DIAMOND, 12), (DIAMOND, 32), ''),
    (203005, 3, 'big_ten', 'Cross blast', '十字爆破', 'Turns an element into a cross blast', '把一个元素变成十字爆破', (DIAMOND, 15), (DIAMOND, 40), ''),
    (203006, 3, 'add_step5', 'Five moves', '加五步', 'Adds 5 moves during a stage', '关卡中增加5步', (DIAMOND, 15), (DIAMOND, 40), ''),
    (204001, 4, 'add_step3', 'Extra moves (1 day)', '加三步(限时)', 'Start the stage with 3 more moves; lasts one day', '开局增加3步，限时一天', None, None, 202001),
    (204002, 4, 'choco_bomb', 'Chocolate bomb (1 day)', '巧克力炸弹(限时)', 'Start with a bomb; lasts one day', '开局放置炸弹，限时一天', None, None, 202002),
    (204003, 4, 'windmill', 'Windmill (1 day)', '风车(限时)', 'Start with a colour bomb; lasts one day', '开局放置同色炸弹，限时一天', None, None, 202003),
    (204004, 4, 'straw_bomb', 'Strawberry bomb (1 day)', '草莓炸弹(限时)', 'Start with a big bomb; lasts one day', '开局放置大炸弹，限时一天', None, None, 202004),
    (205001, 5, 'hammer', 'Hammer (1 day)', '锤子(限时)', 'Clears one object; lasts one day', '消除一个物体，限时一天', None, None, 203001),
    (205003, 5, 'reshuffle', 'Reshuffle (1 day)', '重新洗牌(限时)', 'Reshuffles the board; lasts one day', '重新排列棋盘，限时一天', None, None, 203003),
    (206001, 6, 'infinite_power_1', 'Unlimited power (1 h)', '无限体力(1小时)', 'Play without spending power for an hour', '一小时内不消耗体力', (DIAMOND, 30), None, 3600),
    (206002, 6, 'infinite_power_2', 'Unlimited power (2 h)', '无限体力(2小时)', 'Play without spending power for two hours', '两小时内不消耗体力', (DIAMOND, 50), None, 7200),
]


def pair(p):
    return '' if p is None else '%d_%d' % p


def gen_items():
    game_res, item_rows, res_rows = [], [], []
    for n, (rid, icon, en, cn, den, dcn, init) in enumerate(RESOURCES):
        name = text(20001 + 2 * n, en, cn)
        desc = text(20002 + 2 * n, den, dcn)
        row = {'Id': rid, 'Type': 1, 'Name': name, 'Description': desc, 'InitNum': init}
        if rid == DOUBLE_T:
            row['Price1'] = '%d_%d' % (DIAMOND, 20)
        game_res.append(row)
        res_rows.append({'IdNumber': rid, 'Icon': icon, 'Animation': '', 'AnimationNum': ''})
    for n, (iid, typ, icon, en, cn, den, dcn, p1, p2, limited) in enumerate(PROPS):
        name = text(20101 + 2 * n, en, cn)
        desc = text(20102 + 2 * n, den, dcn)
        row = {'Id': iid, 'Type': typ, 'Name': name, 'Description': desc,
               'Price1': pair(p1), 'Price2': pair(p2), 'Limited': limited}
        item_rows.append(row)
        res_rows.append({'IdNumber': iid, 'Icon': icon, 'Animation': '', 'AnimationNum': ''})
    write('config/GameResources.json', 'ListGameResourcesModel', game_res)
    write('config/ItemConfig.json', 'ListItemConfigModel', item_rows)
    return res_rows


# ---------------------------------------------------------------- heroes
HEROES = [
    # hero number, display, en, cn, skill type, (a, b) per level, unlock cost
    (1, 6001, 'Bunny', '小兔', 1, [(10, 0), (15, 0), (20, 0), (25, 0), (30, 0)], (JIGS, 0)),
    (2, 6002, 'Raccoon', '浣熊', 6, [(1, 0), (1, 0), (2, 0), (2, 0), (3, 0)], (JIGS, 30)),
    (3, 6003, 'Kitty', '小猫', 2, [(10, 0), (15, 0), (20, 0), (25, 0), (30, 0)], (JIGS, 40)),
    (4, 6004, 'Puppy', '小狗', 5, [(203001, 1), (203001, 1), (203001, 2), (203004, 1), (203004, 2)], (JIGS, 50)),
    (5, 6005, 'Panda', '熊猫', 3, [(10, 0), (20, 0), (30, 0), (40, 0), (50, 0)], (DIAMOND, 200)),
    # Type 4 places specials through the booster placement, so a names the booster that stands for one.
    (6, 6006, 'Fox', '狐狸', 4, [(202002, 1), (202002, 2), (202004, 1), (202004, 2), (202003, 1)], (JIGS, 0)),
]
CHANCE = [30, 35, 40, 45, 50]
SKILL_EN = {
    1: 'Win {0}% more coins', 2: 'Win {0}% more diamonds', 3: 'Win {0}% more jigsaw pieces',
    4: 'Place {1} special element(s) at the start', 5: 'Lend {1} prop(s) for the battle', 6: 'Start with {0} more move(s)',
}
SKILL_CN = {
    1: '胜利时金币增加{0}%', 2: '胜利时钻石增加{0}%', 3: '胜利时拼图碎片增加{0}%',
    4: '开局放置{1}个特殊元素', 5: '借用{1}个道具', 6: '开局增加{0}步',
}
LEVELS = 5


def card_id(hero, level):
    return 3000000 + level * 1000 + hero


def gen_heroes():
    cards, skills, unlock = [], [], []
    for hero, display, en, cn, stype, values, cost in HEROES:
        name = text(31000 + hero, en, cn)
        desc = text(31100 + hero, 'A brave friend of the brook', '小溪边勇敢的伙伴')
        for lv in range(1, LEVELS + 1):
            skill_id = hero * 100 + lv
            a, b = values[lv - 1]
            en_desc = SKILL_EN[stype].format(a, b)
            cn_desc = SKILL_CN[stype].format(a, b)
            skill_desc = text(32000 + skill_id, en_desc + ' (chance %d%%)' % CHANCE[lv - 1],
                              cn_desc + '（概率%d%%）' % CHANCE[lv - 1])
            skills.append({'Id': skill_id, 'Skill': '%d:%d_%d_%d' % (stype, CHANCE[lv - 1], a, b),
                           'Describe': skill_desc})
            cards.append({
                'Id': card_id(hero, lv), 'Level': lv, 'Show': 1 if lv == 1 else 0, 'Group': card_id(hero, 1),
                'SkillId': skill_id, 'Next': card_id(hero, lv + 1) if lv < LEVELS else -1,
                'Limit_Num': '%d_%d' % (COIN, 500 * lv) if lv < LEVELS else '',
                'Name': name, 'Describe': desc, 'Display': display,
            })
        unlock.append({'Id': hero, 'CardId': card_id(hero, 1), 'Unlock': '%d_%d' % cost})
    write('config/CardConfig.json', 'ListCardConfigModel', cards)
    write('config/CardSkills.json', 'ListCardSkillsModel', skills)
    write('config/CardUnlock.json', 'ListCardUnlockModel', unlock)


# ---------------------------------------------------------------- shop and payments
def gen_shop(res_rows):
    payments = [(1, 0.99, 'gems_60'), (2, 4.99, 'gems_330'), (3, 9.99, 'gems_700'), (4, 19.99, 'gems_1500'),
                (5, 1.99, 'starter_pack'), (6, 4.99, 'booster_pack'), (7, 1.99, 'card_gift'), (8, 2.99, 'hammer_set')]
    write('config/PaymentInformation.json', 'ListPaymentInformationModel',
          [{'id': i, 'Dollar': d, 'ProductId': 'com.lumbrook.' + p} for i, d, p in payments])

    packs = [
        (1, 'Starter pack', '新手礼包', [(COIN, 2000), (202001, 2), (203001, 2)]),
        (2, 'Booster pack', '助力礼包', [(202002, 2), (202003, 1), (202004, 2)]),
        (3, 'Power pack', '体力礼包', [(201002, 2), (206001, 1)]),
        (4, 'Limited pack', '限时礼包', [(204001, 2), (205001, 2), (COIN, 1000)]),
    ]
    gifts = []
    for pid, en, cn, content in packs:
        gifts.append({'Id': pid, 'Name': text(38000 + pid, en, cn), 'Content': items(content)})
    write('config/GiftPackage.json', 'ListGiftPackageModel', gifts)

    shop = []
    # gift packages: two for money, two for currency
    shop.append({'Id': 1001, 'Type': 1, 'Content': '1', 'Price': '%d_1.99' % CASH_A, 'Payment': 5, 'limit': -1,
                 'Discount': 0.5, 'Sort': 1, 'Discount_icon': '', 'Give': ''})
    shop.append({'Id': 1002, 'Type': 1, 'Content': '2', 'Price': '%d_4.99' % CASH_A, 'Payment': 6, 'limit': -1,
                 'Discount': 0.7, 'Sort': 2, 'Discount_icon': '', 'Give': ''})
    shop.append({'Id': 1003, 'Type': 1, 'Content': '3', 'Price': '%d_120' % DIAMOND, 'Payment': '', 'limit': 3,
                 'Discount': 0, 'Sort': 3, 'Discount_icon': '', 'Give': ''})
    shop.append({'Id': 1004, 'Type': 1, 'Content': '4', 'Price': '%d_5000' % COIN, 'Payment': '', 'limit': '1',
                 'Discount': 0.8, 'Sort': 4, 'Discount_icon': '', 'Give': ''})
    offers = [(202001, 1, COIN, 300), (202002, 1, COIN, 500), (202003, 1, DIAMOND, 10), (202004, 1, COIN, 800),
              (203001, 1, DIAMOND, 10), (203002, 1, DIAMOND, 10), (203003, 1, DIAMOND, 8), (203004, 1, DIAMOND, 12),
              (203005, 1, DIAMOND, 15), (203006, 1, DIAMOND, 15), (201002, 1, DIAMOND, 20)]
    for n, (iid, cnt, cur, amount) in enumerate(offers):
        shop.append({'Id': 2001 + n, 'Type': 2, 'Content': '%d_%d' % (iid, cnt), 'Price': '%d_%d' % (cur, amount),
                     'Payment': '', 'limit': -1, 'Discount': 0, 'Sort': n + 1, 'Discount_icon': '', 'Give': ''})
    shop.append({'Id': 2101, 'Type': 2, 'Content': '203001_5', 'Price': '%d_2.99' % CASH_A, 'Payment': 8,
                 'limit': -1, 'Discount': 0.4, 'Sort': 20, 'Discount_icon': '', 'Give': ''})
    gems = [(60, 1, 0), (330, 2, 30), (700, 3, 80), (1500, 4, 200)]
    for n, (amount, pay, bonus) in enumerate(gems):
        icon_id = 402001 + n
        res_rows.append({'IdNumber': icon_id, 'Icon': 'diamond_%d' % (n + 1), 'Animation': '', 'AnimationNum': ''})
        shop.append({'Id': 3001 + n, 'Type': 3, 'Content': '%d_%d' % (DIAMOND, amount),
                     'Price': '%d_%s' % (CASH_A, [0.99, 4.99, 9.99, 19.99][n]), 'Payment': pay, 'limit': -1,
                     'Discount': 0, 'Sort': n + 1, 'Discount_icon': icon_id,
                     'Give': '%d_%d' % (DIAMOND, bonus) if bonus else ''})
    write('config/ShopConfig.json', 'ListShopConfigModel', shop)

    pool = []
    for n in range(10):
        for base in (10001, 10061):
            rid = base + n
            content = [(COIN, 200 + 100 * n), (202001, 1), (203001, 1), (DIAMOND, 10 + 5 * n), (201001, 2),
                       (202002, 1), (JIGS, 3 + n), (203003, 1), (202004, 1), (COIN, 1500)][n]
            row = {'Id': rid, 'Content': '%d_%d' % content, 'Star': 1 + n % 3}
            if base == 10001:
                row.update({'Price': '%d_%d' % (DIAMOND, 20 + 5 * n), 'Payment': ''})
            else:
                row.update({'Price': '%d_1.99' % CASH_A, 'Payment': 7})
            pool.append(row)
    write('config/RewardPool.json', 'ListRewardPoolModel', sorted(pool, key=lambda r: r['Id']))


# ---------------------------------------------------------------- daily things
def gen_events(res_rows):
    sign = []
    for day in range(1, 31):
        reward = [(COIN, 200 + 20 * day), (201001, 1), (202001, 1), (DIAMOND, 10), (203001, 1),
                  (JIGS, 5), (DIAMOND, 30)][(day - 1) % 7]
        if day % 7 == 0:
            reward = (DIAMOND, 30 + 10 * (day // 7))
        if day == 30:
            reward = (206002, 1)
        sign.append({'Id': day, 'Reward': '%d_%d' % reward})
    write('config/SignConfig.json', 'ListSignConfigModel', sign)

    tasks = []
    daily = [
        (1, 301001, 30, 'Collect 30 red elements', '收集30个红色元素', [(COIN, 200)]),
        (1, 301003, 30, 'Collect 30 blue elements', '收集30个蓝色元素', [(COIN, 200)]),
        (2, 0, 3, 'Clear 3 stages', '通关3次', [(DIAMOND, 10)]),
        (4, 203001, 1, 'Use a hammer', '使用1次锤子', [(203001, 1)]),
        (8, 0, 1, 'Spin the lucky wheel', '转动1次转盘', [(COIN, 300)]),
        (13, 0, 2, 'Watch 2 videos', '观看2次视频', [(201001, 1)]),
        (4, 202002, 1, 'Use a chocolate bomb', '使用1次巧克力炸弹', [(COIN, 100)]),
        (11, 0, 1, 'Finish every daily task', '完成全部每日任务', [(DIAMOND, 20)]),
    ]
    for n, (ttype, target, num, en, cn, award) in enumerate(daily):
        tid = 1 + n
        tasks.append({'Id': tid, 'Test': text(33000 + tid, en, cn), 'TaskType': ttype, 'Target': target,
                      'TargetNum': num, 'Awards': items(award), 'Carnival': 0})
    carnival = [
        (2, 0, 5, 'Clear 5 stages', '通关5次'), (1, 301002, 50, 'Collect 50 yellow elements', '收集50个黄色元素'),
        (8, 0, 2, 'Spin the lucky wheel twice', '转动2次转盘'),
        (3, 3, 1, 'Clear a boss stage', '通关1次首领关'), (4, 202001, 2, 'Use extra moves twice', '使用2次加三步'),
        (13, 0, 3, 'Watch 3 videos', '观看3次视频'),
        (2, 0, 10, 'Clear 10 stages', '通关10次'), (1, 301004, 80, 'Collect 80 green elements', '收集80个绿色元素'),
        (9, 0, 1, 'Win a duel', '完成1次对决'),
        (3, 2, 2, 'Clear 2 mole stages', '通关2次地鼠关'), (4, 203004, 1, 'Use a sonic ball', '使用1次音速球'),
        (13, 0, 4, 'Watch 4 videos', '观看4次视频'),
        (2, 0, 20, 'Clear 20 stages', '通关20次'), (1, 301005, 120, 'Collect 120 orange elements', '收集120个橙色元素'),
        (3, 5, 2, 'Clear 2 cookie stages', '通关2次饼干关'),
    ]
    for n, (ttype, target, num, en, cn) in enumerate(carnival):
        tid = 101 + n
        award = [(COIN, 500 + 100 * n)] if n % 3 else [(DIAMOND, 20), (COIN, 300)]
        tasks.append({'Id': tid, 'Test': text(33000 + tid, en, cn), 'TaskType': ttype, 'Target': target,
                      'TargetNum': num, 'Awards': items(award), 'Carnival': 1, 'Day': n // 3 + 1})
    write('config/TaskConfig.json', 'ListTaskConfigModel', tasks)

    write('config/CarnivalAward.json', 'ListCarnivalAwardModel', [
        {'Id': 1, 'Reached': 3, 'Reward': items([(COIN, 1000)])},
        {'Id': 2, 'Reached': 6, 'Reward': items([(DIAMOND, 30)])},
        {'Id': 3, 'Reached': 9, 'Reward': items([(202003, 2), (COIN, 1000)])},
        {'Id': 4, 'Reached': 12, 'Reward': items([(206001, 1), (DIAMOND, 50)])},
        {'Id': 5, 'Reached': 15, 'Reward': items([(JIGS, 30), (DIAMOND, 100)])},
    ])

    mails = [
        (1, 'Welcome to Lumbrook!', '欢迎来到Lumbrook！', [(COIN, 1000), (DIAMOND, 20)]),
        (2, 'Sorry for the wait', '维护补偿', [(DIAMOND, 50)]),
        (3, 'World boss reward', '世界首领奖励', [(DIAMOND, 30), (COIN, 2000)]),
        (4, 'Ranking reward', '排行榜奖励', [(DIAMOND, 20)]),
        (5, 'A gift from a friend', '好友的礼物', [(201001, 1)]),
        (6, 'News from the brook', '小溪公告', []),
    ]
    write('config/MailConfig.json', 'ListMailConfigModel', [
        {'Id': mid, 'Title': text(34000 + mid, en, cn), 'Reward': items(award)} for mid, en, cn, award in mails])

    write('config/RankConfig.json', 'ListRankConfigModel', [
        {'Id': 1, 'Reward': items([(COIN, 300)])},
        {'Id': 2, 'Reward': items([(COIN, 200)])},
        {'Id': 3, 'Reward': items([(COIN, 100)])},
    ])

    prizes = [(COIN, 200, 0), (DIAMOND, 10, 0), (201001, 1, 0), (203001, 1, 0), (COIN, 500, 0),
              (JIGS, 5, 0), (202001, 1, 0), (COIN, 100, 99)]
    write('config/Probability.json', 'ListProbabilityModel', [
        {'Id': n + 1, 'ItemId': iid, 'Number': num, 'SecondType': st} for n, (iid, num, st) in enumerate(prizes)])

    write('config/VideoAward.json', 'ListVideoAwardModel', [
        {'Id': 1, 'Award': items([(COIN, 200)])},
        {'Id': 2, 'Award': items([(201001, 1)])},
        {'Id': 3, 'Award': items([(COIN, 300), (202001, 1)])},
        {'Id': 4, 'Award': items([(DIAMOND, 10)])},
        {'Id': 5, 'Award': items([(203001, 1), (COIN, 500)])},
    ])

    write('config/ReviveConfig.json', 'ListReviveConfigModel', [
        {'Id': 1, 'Award': items([(202001, 1)]), 'Price': '%d_%d' % (COIN, 900), 'Type': 1},
        {'Id': 2, 'Award': items([(202001, 1), (203004, 1)]), 'Price': '%d_%d' % (COIN, 0), 'Type': 2},
        {'Id': 3, 'Award': items([(203006, 1), (203004, 1)]), 'Price': '%d_%d' % (COIN, 1800), 'Type': 1},
        {'Id': 4, 'Award': items([(203006, 1), (203004, 1), (203005, 1)]), 'Price': '%d_%d' % (COIN, 2700), 'Type': 1},
        {'Id': 5, 'Award': items([(203006, 1), (203005, 1), (203004, 1)]), 'Price': '%d_%d' % (COIN, 0), 'Type': 2},
    ])

    # World boss: one boss (row 24001, as its activity names it), three attempts on the board's
    # world-boss stages.
    res_rows.append({'IdNumber': 403001, 'Icon': 'boss_1', 'Animation': '', 'AnimationNum': ''})
    write('config/WorldBoss.json', 'ListWorldBossModel', [{
        'Id': 24001, 'Name': text(35001, 'Greedy Dragon', '贪吃龙'), 'Display': 403001,
        'Describe': text(35002, 'It ate the whole harvest. Beat it back!', '它吃光了所有收成，快把它打回去！'),
        'State1': '1:0.5', 'State2': '1:0.8'}])
    write('config/ActivityConfig.json', 'ListActivityConfigModel', [
        {'Id': 1, 'OpenType': '1:24001', 'CheckpointID': '|'.join(str(i) for i in WORLD_BOSS_STAGES)}])
    tiers = [(1, 'Champion', '冠军', 1, [(DIAMOND, 200), (COIN, 5000)]),
             (2, 'Top three', '前三名', 3, [(DIAMOND, 100), (COIN, 3000)]),
             (3, 'Top ten', '前十名', 10, [(DIAMOND, 50), (COIN, 2000)]),
             (4, 'Brave fighter', '勇敢的战士', None, [(COIN, 1000)])]
    rows = []
    for tid, en, cn, max_rank, award in tiers:
        row = {'Id': tid, 'Class': text(39000 + tid, en, cn), 'AwardIcon': tid, 'Award': items(award)}
        if max_rank is not None:
            row['MaxRank'] = max_rank
        rows.append(row)
    write('config/WorldBossAward.json', 'ListWorldBossAwardModel', rows)


# The CheckpointId values of the board's ActivityCheckpoint rows.
WORLD_BOSS_STAGES = [9001, 9002, 9003]


def gen_heads(res_rows):
    heads = []
    for n in range(1, 7):
        res_rows.append({'IdNumber': 401000 + n, 'Icon': 'head_%d' % n, 'Animation': '', 'AnimationNum': ''})
        heads.append({'Id': n, 'ResourcePath': 401000 + n})
    write('config/HeadConfig.json', 'ListHeadConfigModel', heads)


def gen_tutorial():
    def row(rid, type_id, next_type, nxt, typ, who, content, **extra):
        r = {'Id': rid, 'typeID': type_id, 'NextTypeID': next_type, 'Next': nxt, 'Type': typ,
             'ExecCondition': '', 'TriggerEvent': '', 'Canskip': 1, 'IsRecord': 0,
             'Who': who, 'Towho': '', 'Content': content, 'Content1': ''}
        r.update(extra)
        return r

    guide, player = str(card_id(1, 1)), '-1'
    DIALOGUE, HIGHLIGHT, STORY, CARD, SWAP = 1, 2, 3, 4, 5
    g = []
    # Progress 1: the greeting, skippable up to the nickname.
    g.append(row(1001, 1, 1, '1002', DIALOGUE, guide,
                 text(37001, 'Welcome to the brook, {1}! The harvest is in danger.', '欢迎来到小溪，{1}！丰收遇到了危险。')))
    g.append(row(1002, 1, 1, '1003', DIALOGUE, player,
                 text(37002, 'Line up three of a kind to clear them.', '把三个相同的元素连成一线就能消除它们。')))
    g.append(row(1003, 1, 1, '1004', DIALOGUE, guide,
                 text(37006, 'Every stage asks for its own targets.', '每一关都有自己的目标。')))
    g.append(row(1004, 1, 1, '1005', STORY, '14001',
                 text(37007, 'The crows took our fruit. Help us bring it back!', '乌鸦抢走了我们的水果，帮我们夺回来吧！')))
    g.append(row(1005, 1, 2, '1006', DIALOGUE, guide, text(37008, 'First, what shall we call you?', '首先，我们该怎么称呼你？'),
                 Canskip=0, TriggerEvent='setName', IsRecord=1))
    # Progress 2: the nickname and the first hero.
    g.append(row(1006, 2, 2, '1007', DIALOGUE, guide, text(37009, 'Nice to meet you, {1}!', '很高兴认识你，{1}！'),
                 Canskip=0, ExecCondition='name_selected'))
    g.append(row(1007, 2, 2, '1008', DIALOGUE, guide, text(37010, 'Pick a hero to fight beside you.', '选一位英雄和你并肩作战。'),
                 Canskip=0, TriggerEvent='chooseRole'))
    g.append(row(1008, 2, 3, '1009', DIALOGUE, player, text(37014, 'Great, let us go!', '太好了，出发吧！'),
                 Canskip=0, ExecCondition='choose_role', IsRecord=1))
    # Progress 3: the first stage, through the stage panel; back on the hub after the battle.
    g.append(row(1009, 3, 3, '1010', HIGHLIGHT, '3:start_game_bt',
                 text(37003, 'Tap here to pick your first stage.', '点击这里选择第一关。'), Towho='0', Canskip=0))
    g.append(row(1010, 3, 3, '1011', HIGHLIGHT, '2:start_bt', text(37004, 'Start the stage!', '开始关卡！'),
                 Towho='0', Canskip=0, Content1='Tap Start to play'))
    g.append(row(1011, 3, 3, '30', DIALOGUE, guide, text(37015, 'Well played!', '打得好！'),
                 Canskip=0, ExecCondition='gxhd_hided'))
    # A lost first stage resumes here once the battle has been left.
    g.append(row(24, 3, 3, '26', DIALOGUE, guide, text(37016, 'Do not give up, try once more.', '别放弃，再试一次。'), Canskip=0))
    g.append(row(26, 3, 3, '1009', DIALOGUE, player, text(37017, 'This time I will make it.', '这次我一定能过。'), Canskip=0))
    # Progress 104 (saved by the won first stage): the hero layer, the stories and a prop.
    g.append(row(30, 104, 104, '31', DIALOGUE, guide, text(37018, 'Heroes grow stronger with levels.', '英雄升级后会变得更强。'),
                 Canskip=0))
    g.append(row(31, 104, 104, '1012', DIALOGUE, player, text(37019, 'Show me my hero.', '带我看看我的英雄。'), Canskip=0))
    g.append(row(1012, 104, 104, '1013', HIGHLIGHT, '3:cardLayer',
                 text(37020, 'Open your heroes here.', '在这里打开英雄。'), Towho='0', Canskip=0, IsRecord=1))
    g.append(row(1013, 104, 104, '32', HIGHLIGHT, '2:upLv_card', text(37021, 'Level up your hero.', '升级你的英雄。'),
                 Towho='0', Canskip=0, Content1='Tap Level up'))
    g.append(row(32, 104, 104, '1014', DIALOGUE, guide, text(37022, 'A stronger hero helps in every stage.', '更强的英雄在每一关都能帮上忙。'),
                 Canskip=0))
    g.append(row(1014, 104, 104, '1015', STORY, '14002', text(37023, 'Specials clear whole rows.', '特殊元素能消除整行。'),
                 Canskip=0))
    g.append(row(1015, 104, 104, '1016', CARD, '2:203001',
                 text(37005, 'The hammer clears any object. Use it when you are stuck.', '锤子可以消除任意物体，卡关时使用它。'),
                 Canskip=0))
    # The last run saves "finished" as soon as it shows, so a skipped end stays finished.
    g.append(row(1016, 105, -1, '1017', DIALOGUE, guide, text(37024, 'You are ready. Have fun!', '你已经准备好了，玩得开心！'),
                 IsRecord=1))
    g.append(row(1017, 105, -1, '-1', DIALOGUE, player, text(37025, 'See you at the brook!', '小溪见！')))
    # Feature tutorials share the table; their typeIDs never match the newcomer progress.
    g.append(row(2001, 100, 100, '2002', HIGHLIGHT, '1:card_change_bt',
                 text(37011, 'You have a new hero. Change your battle hero here.', '你有了新英雄，在这里更换出战英雄。'),
                 Towho='0', IsRecord=''))
    g.append(row(2002, 100, 100, '-1', HIGHLIGHT, '1:change_card', text(37012, 'Pick this hero.', '选择这位英雄。'),
                 Towho='0', IsRecord='change_card', Content1='Pick a hero'))
    g.append(row(2101, 101, 101, '-1', HIGHLIGHT, '1:item_lock_1',
                 text(37013, 'Boosters help before a stage starts. Pick one here.', '开局道具能在关卡开始前帮忙，在这里选择。'),
                 Towho='0', IsRecord='stage_use_item', Content1='Pick a booster'))
    # Stage 1's guided swaps: cells of its map that match on any seed (columns from the left,
    # rows from the top); each swap moves on once its turn has settled. The HUD is shown between
    # them, as the swaps' clears may well win the stage: the run ends with the second one.
    g.append(row(3001, 102, 102, '3002', DIALOGUE, guide, text(37026, 'Swap two neighbours to line up three.', '交换相邻的两个元素，连成三个。'),
                 IsRecord=''))
    g.append(row(3002, 102, 102, '3003', SWAP, '1_7_2_7', text(37027, 'Drag this one to the right.', '把它向右拖。'),
                 Towho='0', IsRecord=''))
    g.append(row(3003, 102, 102, '3004', HIGHLIGHT, '1:battle_sp_elem',
                 text(37029, 'Clears fill the hero gauge; a full gauge drops a bomb.', '消除会填满英雄能量，满了会落下炸弹。'),
                 Towho='0', IsRecord=''))
    g.append(row(3004, 102, 102, '3005', HIGHLIGHT, '1:item_bg203001',
                 text(37030, 'Props help when you are stuck.', '卡关时用道具帮忙。'),
                 Towho='0', IsRecord=''))
    g.append(row(3005, 102, 102, '-1', SWAP, '6_9_7_9', text(37028, 'Once more, here. Then clear the targets!', '再来一次，在这里。然后去完成目标吧！'),
                 Towho='0', IsRecord=''))
    write('config/NewcomerGuideConfig.json', 'ListNewcomerGuideConfigModel', g)
    write('config/GuideIndexConfig.json', 'ListGuideIndexConfigModel', [
        {'Id': 1, 'Type': 'partner_num', 'Value': 2, 'Index': 2001},
        {'Id': 2, 'Type': 'stage_use_item', 'Value': 4, 'Index': 2101},
        {'Id': 3, 'Type': 'point_battle', 'Value': 1, 'Index': 3001},
    ])


SOUNDS = [
    ('1001', 'open_layer'), ('1002', 'close_layer'), ('1003', 'button'), ('1004', 'award'),
    ('1006', 'coin'), ('1007', 'login_button'), ('1008', 'unlock'), ('1009', 'button_cancel'),
    ('10010', 'loading'), ('10011', 'stage_start'),
] + [('%d' % (10012 + n), 'combo_%d' % n) for n in range(1, 9)] + [
    ('10020', 'combo_max'), ('10021', 'bonus_made'), ('10022', 'win'), ('10024', 'goal_collect'),
    ('10025', 'boss_hit'), ('10027', 'star_1'), ('10028', 'star_2'), ('10029', 'star_3'), ('10030', 'bonus_time'),
    ('10031', 'card_turn'), ('10032', 'lose'),
    ('203001', 'hammer'), ('203002', 'swap_glove'), ('203003', 'reshuffle'), ('203004', 'sonic_ball'),
    ('203005', 'cross_blast'), ('203006', 'add_step'),
    ('301023', 'step_end_effect'), ('302001-hide', 'ice_break'), ('302005-hide', 'cage_break'),
    ('301015-move', 'walker_move'), ('bossdragondie', 'boss_die'), ('303003-show', 'boss_show'),
] + [('%d-hide' % e, 'elem_clear') for e in range(301001, 301007)] + [
    ('202001', 'add_step_3'), ('202002', 'choco_bomb'), ('202003', 'windmill'), ('202004', 'straw_bomb'),
    ('303007-show', 'boss_show'), ('303007-do', 'boss_attack'),
    ('303008-show', 'boss2_show'), ('303008-do', 'boss2_attack'),
]


def gen_misc():
    write('config/musicandeff.json', 'ListResourceConfigModel',
          [{'itemid': i, 'musicname': m} for i, m in SOUNDS])
    tips = [
        ('Bombs made from an L or T shape clear a 3x3 square.', 'L形或T形组合出的炸弹可以消除3x3范围。'),
        ('Swap two specials together for a bigger blast.', '交换两个特殊元素会产生更大的爆炸。'),
        ('Power comes back one point every five minutes.', '体力每五分钟恢复一点。'),
        ('Heroes may give you extra moves at the start.', '英雄可能会在开局时给你额外的步数。'),
        ('Sign in every day for better rewards.', '每天签到获得更好的奖励。'),
        ('A colour bomb clears every element of one colour.', '同色炸弹可以消除同一种颜色的所有元素。'),
    ]
    write('config/TipsConfig.json', 'ListTipsConfigModel',
          [{'Id': n + 1, 'Tips': text(36001 + n, en, cn)} for n, (en, cn) in enumerate(tips)])


# The stage title that the board's stage rows name.
STAGE_NAME = 30001


def merge_resources(mine):
    """Rows of ResourceConfig.json this script does not make (the board's) are kept."""
    path = os.path.join(RES, 'config/ResourceConfig.json')
    theirs = []
    if os.path.exists(path):
        with open(path, encoding='utf-8') as f:
            theirs = json.load(f).get('ListResourceConfigModel', [])
    own = {r['IdNumber'] for r in mine}
    kept = [r for r in theirs if r.get('IdNumber') not in own]
    write('config/ResourceConfig.json', 'ListResourceConfigModel', mine + kept)


# Names of board pieces by the tile they are drawn from (the first piece that names an id wins).
ELEMENT_NAMES = {
    'elem_0': ('Dumpling', '饺子'), 'elem_1': ('Cherry pie', '樱桃派'), 'elem_2': ('Cheese', '奶酪'),
    'elem_3': ('Bun', '包子'), 'elem_4': ('Shrimp', '虾'), 'elem_5': ('Hammer bun', '锤子包'),
    'elem_6': ('Paper plane', '纸飞机'), 'elem_7': ('Small bomb', '小炸弹'), 'elem_8': ('Bomb', '炸弹'),
    'elem_9': ('Big bomb', '大炸弹'), 'elem_10': ('Colour bomb', '同色炸弹'), 'elem_11': ('Square bomb', '方块炸弹'),
    'elem_14': ('Cross blast', '十字爆破'), 'elem_12': ('Crate', '木箱'), 'elem_13': ('Crate', '木箱'),
    'elem_25': ('Mole', '地鼠'), 'elem_44': ('Oil tank', '油桶'), 'elem_47': ('Walker', '行走者'),
    'elem_48': ('Walker goal', '终点'), 'elem_49': ('Dog', '小狗'), 'elem_56': ('Box', '箱子'),
    'hide_0': ('Steak', '牛排'), 'hide_5': ('Banana', '香蕉'), 'hide_9': ('Ice', '冰块'),
}
CLASS_NAMES = {'cat': ('Cat ball', '猫球'), 'crate': ('Crate', '木箱'), 'ice': ('Ice', '冰块')}
LAYER_NAMES = {
    'elem': ('Board piece', '棋子'), 'top': ('Cover', '覆盖物'), 'surface': ('Floor tile', '地块'),
    'surfacecollect': ('Treasure', '宝物'), 'bg': ('Board tile', '格子'), 'hide': ('Hidden treasure', '隐藏宝物'),
}


def gen_element_names():
    """Texts for the Name ids (40000..40999) of the board's element table, when it is there."""
    path = os.path.join(RES, 'config/ElementConfig.json')
    if not os.path.exists(path):
        return
    with open(path, encoding='utf-8') as f:
        rows = json.load(f).get('ListElementConfigModel', [])
    for row in rows:
        tid = row.get('Name')
        if not isinstance(tid, int) or not 40000 <= tid <= 40999 or tid in TEXTS:
            continue
        tile = str(row.get('TilemapName', ''))
        en, cn = (ELEMENT_NAMES.get(tile) or CLASS_NAMES.get(row.get('Class', ''))
                  or LAYER_NAMES.get(tile.rsplit('_', 1)[0], ('Board piece', '棋子')))
        text(tid, en, cn)


def gen_translation():
    ids = textkeys.key_ids()
    for key, tid in ids.items():
        en, cn = KEY_TEXTS[key]
        text(int(tid), en, cn)
    text(STAGE_NAME, 'Stage {1}', '第{1}关')
    for tid, (en, cn) in GAME_TEXTS.items():
        text(tid, en, cn)
    gen_element_names()
    write('config/TranslationConfig.json', 'ListTranslationConfigModel',
          [{'Id': tid, 'Test_En': en, 'Test_Cn': cn} for tid, (en, cn) in sorted(TEXTS.items())])


def main():
    res_rows = gen_items()
    gen_heroes()
    gen_shop(res_rows)
    gen_events(res_rows)
    gen_heads(res_rows)
    gen_tutorial()
    gen_misc()
    gen_translation()
    merge_resources(res_rows)
    textkeys.write_cpp(os.path.join(ROOT, 'game/shell/TextKeys.cpp'))


if __name__ == '__main__':
    main()
