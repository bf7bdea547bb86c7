#include "codec/Value.h"

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "codec/MsgPack.h"

namespace game::codec {
namespace {

// The library's own value, whose objects are tree maps: what our objects must agree with.
using TreeValue = nlohmann::json;

// Keys that order differently as signed and unsigned bytes, and prefixes of each other.
const std::vector<std::string> kKeys = {"b", "a", "ab", "", "A", "10", "2", "\xc3\xa9t\xc3\xa9", "z", "~", "aa", "a\x01"};

TEST(Value, ObjectsKeepTheOrderAndContentOfATreeMapUnderEveryEdit)
{
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        Value ours = Value::object();
        TreeValue tree = TreeValue::object();
        for (int step = 0; step < 40; ++step) {
            const std::string& key = kKeys[random() % kKeys.size()];
            const int n = static_cast<int>(random() % 100);
            switch (random() % 5) {
            case 0:
                ours[key] = n;
                tree[key] = n;
                break;
            case 1:
                ours.erase(key);
                tree.erase(key);
                break;
            case 2: // an insert keeps a present member
                ours.emplace(key, n);
                tree.emplace(key, n);
                break;
            case 3: { // a nested member filled through a reference to its object
                Value& inner = ours[key];
                TreeValue& treeInner = tree[key];
                if (!inner.is_object()) {
                    inner = Value::object();
                    treeInner = TreeValue::object();
                }
                inner["in"].push_back(n);
                treeInner["in"].push_back(n);
                break;
            }
            default: {
                const Value patch = {{key, n}, {"q", -n}};
                ours.update(patch);
                tree.update(TreeValue::parse(patch.dump()));
            }
            }
            ASSERT_EQ(ours.dump(), tree.dump()) << "round " << round << " step " << step;
        }
        std::vector<std::string> keys;
        for (const auto& [key, item] : ours.items())
            keys.push_back(key);
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
        for (const std::string& key : kKeys) {
            EXPECT_EQ(ours.contains(key), tree.contains(key)) << key;
            EXPECT_EQ(ours.count(std::string_view(key)), tree.count(key)) << key;
        }
        EXPECT_EQ(Value::parse(tree.dump()), ours);
        EXPECT_EQ(TreeValue::parse(ours.dump()), tree);
    }
}

TEST(Value, ComparesAndHashesAsTheTreeValueDoes)
{
    const Value a = {{"x", 1}, {"y", {1, 2}}};
    const Value b = {{"y", {1, 2}}, {"x", 1}};
    const Value c = {{"x", 1}, {"y", {1, 3}}};
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_LT(a, c);
    EXPECT_FALSE(c < a);
    EXPECT_EQ(std::hash<Value>{}(a), std::hash<Value>{}(b));
    const TreeValue tree = {{"y", {1, 2}}, {"x", 1}};
    EXPECT_EQ(std::hash<Value>{}(a), std::hash<TreeValue>{}(tree));
}

TEST(Value, ConvertsFromAndToStandardMapsWithTheFirstOfEqualKeys)
{
    const std::unordered_map<std::string, int> scattered = {{"c", 3}, {"a", 1}, {"b", 2}};
    const Value fromUnordered = scattered;
    EXPECT_EQ(fromUnordered.dump(), R"({"a":1,"b":2,"c":3})");
    const std::map<std::string, int> back = fromUnordered.get<std::map<std::string, int>>();
    EXPECT_EQ(back, (std::map<std::string, int>{{"a", 1}, {"b", 2}, {"c", 3}}));

    const std::vector<std::pair<std::string, int>> pairs = {{"k", 1}, {"j", 2}, {"k", 3}};
    EXPECT_EQ(Value::object_t(pairs.begin(), pairs.end()), (Value::object_t{{"j", 2}, {"k", 1}}));

    // Text with a repeated key keeps the last, as before.
    EXPECT_EQ(Value::parse(R"({"k": 1, "a": 0, "k": 2})"), (Value{{"a", 0}, {"k", 2}}));
}

TEST(Value, DecodedMapsInAnyKeyOrderEncodeAsTheTreeValueWould)
{
    // A peer's map written backwards with a repeated key: sorted once, the last value kept, and
    // written back in key order.
    Bytes wire = {0x84};
    for (const char* k : {"d", "c", "b", "c"}) {
        wire.push_back(0xA1);
        wire.push_back(static_cast<std::uint8_t>(*k));
        wire.push_back(static_cast<std::uint8_t>(*k));
    }
    wire[wire.size() - 1] = 0x07;
    const auto v = decode(wire);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->dump(), R"({"b":98,"c":7,"d":100})");
    EXPECT_EQ(encode(*v), encode(Value::parse(v->dump())));
}

TEST(Value, FreesValuesNestedFarDeeperThanTheStackCouldRecurse)
{
    // 200,000 levels, objects and arrays in turn, with texts and binaries beside the
    // level below; built by a loop, since copying or printing it would recurse. Freeing it must
    // neither overflow the stack nor leak (the sanitizer builds check the latter).
    Value root = Value::object();
    Value* level = &root;
    for (int i = 0; i < 200'000; ++i) {
        if (level->is_object()) {
            if (i % 1000 == 0)
                (*level)["a text longer than a short one"] = std::string(40, 't');
            level = &((*level)["next"] = Value::array());
        } else {
            if (i % 1000 == 1)
                level->push_back(Value::binary({1, 2, 3}));
            level->push_back(Value::object());
            level = &level->back();
        }
    }
    root = nullptr;
    EXPECT_TRUE(root.is_null());

    // Every level left as it was entered: later values are freed by recursion again.
    EXPECT_EQ(detail::t_freeDepth, 0u);
}

TEST(Value, NodesFreedOnAnotherThreadOrAfterTheirThreadEndedStayWhole)
{
    auto make = [](int seed) {
        Value v = Value::object();
        for (int i = 0; i < 50; ++i)
            v["k" + std::to_string(i)] = {{"n", seed + i}, {"text", std::string(static_cast<std::size_t>(i), 'x')}};
        return v;
    };
    std::vector<Value> made(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&made, &make, t] {
            for (int round = 0; round < 20; ++round)
                made[static_cast<std::size_t>(t)] = make(t * 1000 + round);
        });
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(made[static_cast<std::size_t>(t)], make(t * 1000 + 19)) << t;
    made.clear(); // freed here, after the threads that made them ended
    // Blocks handed back by the ended threads serve new values intact.
    std::vector<Value> again;
    for (int i = 0; i < 40; ++i)
        again.push_back(make(i));
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(again[static_cast<std::size_t>(i)]["k49"]["n"], i + 49);
}

} // namespace
} // namespace game::codec
