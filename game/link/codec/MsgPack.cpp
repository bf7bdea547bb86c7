/*
 * Converts Value trees to MessagePack bytes and back. Encoding recurses through encodeInto, which
 * appends to one buffer and lets the put helpers choose a tag by size. Whole floats become
 * integers, arrays with holes become maps with keys from 1, and empty objects become empty arrays,
 * so a round trip may return a different shape. Decoding lets the msgpack parser drive
 * ValueBuilder, which keeps a stack of open containers and files each finished value into the one
 * on top. decode accepts one value that fills the input exactly.
 */
#include "game/link/codec/MsgPack.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include <msgpack.hpp>

namespace game::codec {
namespace {

void put8(Bytes& out, std::uint8_t b) { out.push_back(b); }

// Writes the low `width` bytes of v, highest first: 0x1234 with width 2 gives 12 34. Negative
// numbers arrive as two's complement bits, so cutting them to the width keeps their value as long
// as the caller chose a width that fits.
void putBig(Bytes& out, std::uint64_t v, int width)
{
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void putTagged(Bytes& out, std::uint8_t tag, std::uint64_t v, int width)
{
    out.push_back(tag);
    putBig(out, v, width);
}

// Uses the signed tags for positive numbers too. 200 does not fit a signed byte, so it takes the
// 16-bit form D1 00 C8; tag D0 would read back as -56.
void putInteger(Bytes& out, std::int64_t n)
{
    const auto bits = static_cast<std::uint64_t>(n);
    if (n >= 0) {
        if (n <= 127)
            put8(out, static_cast<std::uint8_t>(n));
        else if (n <= std::numeric_limits<std::int16_t>::max())
            putTagged(out, 0xD1, bits, 2);
        else if (n <= std::numeric_limits<std::int32_t>::max())
            putTagged(out, 0xD2, bits, 4);
        else
            putTagged(out, 0xD3, bits, 8);
    } else {
        // From -32 to -1 the low byte is the whole encoding: -1 is FF and -32 is E0. -33 is the
        // first to need a tag, D0 DF.
        if (n >= -32)
            put8(out, static_cast<std::uint8_t>(bits));
        else if (n >= std::numeric_limits<std::int8_t>::min())
            putTagged(out, 0xD0, bits, 1);
        else if (n >= std::numeric_limits<std::int16_t>::min())
            putTagged(out, 0xD1, bits, 2);
        else if (n >= std::numeric_limits<std::int32_t>::min())
            putTagged(out, 0xD2, bits, 4);
        else
            putTagged(out, 0xD3, bits, 8);
    }
}

void putFloat64(Bytes& out, double d)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    putTagged(out, 0xCB, bits, 8);
}

void putNumber(Bytes& out, double d)
{
    // 2^63 is exact as a double; whole numbers in [-2^63, 2^63) take the integer forms.
    constexpr double kTwo63 = 9223372036854775808.0;
    // The finite and range tests must come before the cast, because converting an out-of-range
    // double to an integer is undefined. 3.0 becomes the single byte 03, 3.5 takes the nine-byte
    // float form, and -0.0 becomes plain 0.
    if (std::isfinite(d) && std::trunc(d) == d && d >= -kTwo63 && d < kTwo63)
        putInteger(out, static_cast<std::int64_t>(d));
    else
        putFloat64(out, d);
}

void putString(Bytes& out, const std::string& s)
{
    // The length counts bytes, not characters. Up to 31 it fits in the tag byte; from 32 on the
    // 16-bit form is used directly, so 40 bytes start with DA 00 28.
    const std::size_t n = s.size();
    if (n <= 31)
        put8(out, static_cast<std::uint8_t>(0xA0 | n));
    else if (n <= 0xFFFF)
        putTagged(out, 0xDA, n, 2);
    else
        putTagged(out, 0xDB, n, 4);
    out.insert(out.end(), s.begin(), s.end());
}

// Shared by arrays and maps, which differ only in their three tags. The short form has four bits
// for the count: three array elements give 93, sixteen give DC 00 10.
void putCount(Bytes& out, std::size_t n, std::uint8_t fix, std::uint8_t tag16, std::uint8_t tag32)
{
    if (n <= 15)
        put8(out, static_cast<std::uint8_t>(fix | n));
    else if (n <= 0xFFFF)
        putTagged(out, tag16, n, 2);
    else
        putTagged(out, tag32, n, 4);
}

void putBinary(Bytes& out, const Value::binary_t& bin)
{
    // Binary has no short form, so even an empty one carries a tag and a length byte. The subtype
    // is not written.
    const std::size_t n = bin.size();
    if (n <= 0xFF)
        putTagged(out, 0xC4, n, 1);
    else if (n <= 0xFFFF)
        putTagged(out, 0xC5, n, 2);
    else
        putTagged(out, 0xC6, n, 4);
    out.insert(out.end(), bin.begin(), bin.end());
}

void encodeInto(const Value& v, Bytes& out);

void putArray(Bytes& out, const Value& arr)
{
    // A null element is a hole in the table: the keys stop being exactly 1..n unless every
    // null is at the end, where the table simply ends earlier.
    std::size_t last = arr.size();
    while (last > 0 && arr[last - 1].is_null())
        --last;
    std::size_t present = 0;
    for (std::size_t i = 0; i < last; ++i)
        present += arr[i].is_null() ? 0 : 1;
    // No holes are left after trimming, so the plain array form works: [a, null] is sent as a
    // one-element array, and an array of nulls as an empty one.
    if (present == last) {
        if (last == 0) {
            put8(out, 0x90);
            return;
        }
        putCount(out, last, 0x90, 0xDC, 0xDD);
        for (std::size_t i = 0; i < last; ++i)
            encodeInto(arr[i], out);
        return;
    }
    // With holes, only the present elements are written, each under its position counted from 1.
    // [a, null, b] becomes a map of two entries, 1 to a and 3 to b; the count must be `present`,
    // not `last`, or the reader would expect further pairs.
    putCount(out, present, 0x80, 0xDE, 0xDF);
    for (std::size_t i = 0; i < last; ++i) {
        if (arr[i].is_null())
            continue;
        putInteger(out, static_cast<std::int64_t>(i + 1));
        encodeInto(arr[i], out);
    }
}

void encodeInto(const Value& v, Bytes& out)
{
    switch (v.type()) {
    case Value::value_t::null:
    case Value::value_t::discarded:
        put8(out, 0xC0);
        break;
    case Value::value_t::boolean:
        put8(out, v.get<bool>() ? 0xC3 : 0xC2);
        break;
    case Value::value_t::number_integer:
        putInteger(out, v.get<std::int64_t>());
        break;
    case Value::value_t::number_unsigned: {
        const auto u = v.get<std::uint64_t>();
        // Above the signed 64-bit maximum the number goes out as a double and keeps only about 53
        // significant bits.
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            putInteger(out, static_cast<std::int64_t>(u));
        else
            putFloat64(out, static_cast<double>(u));
        break;
    }
    case Value::value_t::number_float:
        putNumber(out, v.get<double>());
        break;
    case Value::value_t::string:
        putString(out, v.get_ref<const std::string&>());
        break;
    case Value::value_t::binary:
        putBinary(out, v.get_binary());
        break;
    case Value::value_t::array:
        putArray(out, v);
        break;
    case Value::value_t::object:
        // An empty object is written like an empty array, so it decodes as an array.
        if (v.empty()) {
            put8(out, 0x90);
            break;
        }
        putCount(out, v.size(), 0x80, 0xDE, 0xDF);
        for (const auto& [key, item] : v.items()) {
            putString(out, key);
            encodeInto(item, out);
        }
        break;
    }
}

// Builds the Value straight from the parser's events, so no intermediate object tree is made
// and a container's claimed size never drives an allocation.
class ValueBuilder : public msgpack::null_visitor {
public:
    bool visit_nil() { return place(Value()); }
    bool visit_boolean(bool b) { return place(Value(b)); }
    bool visit_positive_integer(std::uint64_t u)
    {
        // Values that fit are stored as signed integers, leaving the unsigned type for those above
        // the signed maximum.
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return place(Value(static_cast<std::int64_t>(u)));
        return place(Value(u));
    }
    bool visit_negative_integer(std::int64_t n) { return place(Value(n)); }
    bool visit_float32(float f) { return place(Value(static_cast<double>(f))); }
    bool visit_float64(double d) { return place(Value(d)); }
    bool visit_str(const char* s, std::uint32_t size) { return place(Value(std::string(s, size))); }
    bool visit_bin(const char* s, std::uint32_t size)
    {
        const auto* p = reinterpret_cast<const std::uint8_t*>(s);
        return place(Value::binary(Value::binary_t::container_type(p, p + size)));
    }
    bool visit_ext(const char* s, std::uint32_t size)
    {
        // s[0] is the ext type; the payload follows.
        const auto* p = reinterpret_cast<const std::uint8_t*>(s);
        // The size includes the type byte, so the payload is size - 1 bytes long. The type is kept
        // as the subtype of the binary value.
        const auto type = static_cast<std::int8_t>(p[0]);
        return place(Value::binary(Value::binary_t::container_type(p + 1, p + size), type));
    }
    bool start_array(std::uint32_t) { return open(Value::array()); }
    bool end_array() { return close(); }
    bool start_map(std::uint32_t) { return open(Value::object()); }
    bool start_map_key()
    {
        // While this flag is set, place() turns the next value into the key text instead of
        // storing it as an entry.
        m_stack.back().inKey = true;
        return true;
    }
    bool end_map_key()
    {
        m_stack.back().inKey = false;
        return true;
    }
    bool end_map() { return close(); }
    void parse_error(std::size_t, std::size_t error_offset)
    {
        m_error = "malformed value at byte " + std::to_string(error_offset);
    }
    void insufficient_bytes(std::size_t, std::size_t) { m_error = "truncated value"; }

    Value take() { return std::move(m_root); }
    const std::string& error() const { return m_error; }

private:
    struct Open {
        Value container;
        std::string key;
        bool inKey = false;
    };

    // Turns any scalar key into text: 5.0 and 5 both give "5", true gives "true". The limit lies
    // just below 2^53, where whole doubles are still exact. Integer key 1 and string key "1"
    // therefore meet in one entry.
    static std::string keyText(const Value& k)
    {
        if (k.is_string())
            return k.get<std::string>();
        if (k.is_number_float()) {
            const double d = k.get<double>();
            if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.0e15)
                return std::to_string(static_cast<std::int64_t>(d));
        }
        return k.dump();
    }

    // Files a finished value: as the root when nothing is open, else into the innermost container.
    // A repeated map key overwrites the earlier value.
    bool place(Value v)
    {
        if (m_stack.empty()) {
            m_root = std::move(v);
            return true;
        }
        Open& top = m_stack.back();
        if (top.container.is_array())
            top.container.push_back(std::move(v));
        else if (top.inKey)
            top.key = keyText(v);
        else
            top.container[top.key] = std::move(v);
        return true;
    }

    bool open(Value container)
    {
        // A key has to become a text; a container key would be written out inside the key of
        // every map around it, growing without bound, and no table of the game has one.
        if (!m_stack.empty() && m_stack.back().inKey) {
            m_error = "a map key that is an array or a map";
            return false;
        }
        // Checked before the push, so at most kMaxDepth containers are open at once; scalars do
        // not count.
        if (m_stack.size() >= kMaxDepth) {
            m_error = "nesting deeper than " + std::to_string(kMaxDepth);
            return false;
        }
        m_stack.push_back(Open{std::move(container), {}, false});
        return true;
    }

    bool close()
    {
        // The container is popped before it is placed, so that it lands in its parent, or becomes
        // the root, and not in itself.
        Value done = std::move(m_stack.back().container);
        m_stack.pop_back();
        return place(std::move(done));
    }

    std::vector<Open> m_stack;
    Value m_root;
    std::string m_error;
};

} // namespace

// Appends to out without clearing it, so bytes already there stay in front.
void encode(const Value& v, Bytes& out)
{
    encodeInto(v, out);
}

Bytes encode(const Value& v)
{
    Bytes out;
    encodeInto(v, out);
    return out;
}

std::optional<Value> decode(std::span<const std::uint8_t> bytes, std::string* error)
{
    auto fail = [error](std::string reason) -> std::optional<Value> {
        if (error)
            *error = std::move(reason);
        return std::nullopt;
    };
    if (bytes.empty())
        return fail("empty input");
    ValueBuilder builder;
    std::size_t offset = 0;
    bool ok = false;
    try {
        ok = msgpack::parse(reinterpret_cast<const char*>(bytes.data()), bytes.size(), offset, builder);
    } catch (const std::exception& e) {
        return fail(std::string("malformed value: ") + e.what());
    }
    if (!ok)
        return fail(builder.error().empty() ? "malformed value" : builder.error());
    // The parser stops after the first complete value. For the bytes 01 02 it leaves offset at 1,
    // and the leftover byte makes the whole input fail.
    if (offset != bytes.size())
        return fail(std::to_string(bytes.size() - offset) + " bytes after the value");
    return builder.take();
}

} // namespace game::codec
