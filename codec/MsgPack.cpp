/*
 * Converts between Value trees and MessagePack bytes. Encoding recurses through encodeInto, which
 * picks a put helper by the value's type and appends to the caller's buffer. Decoding runs one
 * Decoder over the input: value() dispatches on the tag byte and recurses through array and map,
 * while the shared cursor m_p moves forward past bytes already checked to be there. The first
 * failure's reason is kept and handed out by decode, which also refuses bytes left over after the
 * value.
 */
#include "codec/MsgPack.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <tuple>
#include <utility>


namespace game::codec {
namespace {

void put8(Bytes& out, std::uint8_t b) { out.push_back(b); }

// Writes the low width bytes of v, highest first: 0x1234 with width 2 is shifted by 8, then by 0,
// giving 12 34. Higher bits are cut off, which is what shortens a sign-extended negative number
// correctly.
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

// Takes the shortest signed form that holds n. The unsigned tags are not written, so 200 does not
// fit one byte and becomes D1 00 C8.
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
        // From -32 to -1 the low byte is value and tag in one: -1 is FF and -32 is E0.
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
    // The range test must come before the cast, because converting a double outside the int64
    // range is undefined. 3.0 is written as the single byte 03 and so reads back as an integer,
    // while 2.5, infinities and NaN keep the 9-byte float form.
    if (std::isfinite(d) && std::trunc(d) == d && d >= -kTwo63 && d < kTwo63)
        putInteger(out, static_cast<std::int64_t>(d));
    else
        putFloat64(out, d);
}

void putString(Bytes& out, const std::string& s)
{
    const std::size_t n = s.size();
    // The 8-bit length form is skipped here, though the decoder accepts it: a text of 32 bytes
    // starts with DA 00 20.
    if (n <= 31)
        put8(out, static_cast<std::uint8_t>(0xA0 | n));
    else if (n <= 0xFFFF)
        putTagged(out, 0xDA, n, 2);
    else
        putTagged(out, 0xDB, n, 4);
    out.insert(out.end(), s.begin(), s.end());
}

// Shared by arrays and maps, which differ only in the tags passed in. For a map n counts pairs,
// not keys and values separately, so three entries give 83.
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

// Writes a dense array as an array and one with holes as a map from position to element. [5, null]
// loses its tail and becomes 91 05; [5, null, 7] has last 3 but present 2 and becomes 82 01 05 03
// 07. An array of nulls alone is written like an empty one.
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
    putCount(out, present, 0x80, 0xDE, 0xDF);
    for (std::size_t i = 0; i < last; ++i) {
        if (arr[i].is_null())
            continue;
        // Positions count from 1, so the element at index 0 gets key 1.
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
    // Above the int64 maximum the number goes out as a double, which rounds it when it needs more
    // than 53 significant bits.
    case Value::value_t::number_unsigned: {
        const auto u = v.get<std::uint64_t>();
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
        // An empty object is written as an empty array, so the two cannot be told apart after
        // decoding.
        if (v.empty()) {
            put8(out, 0x90);
            break;
        }
        // Unlike in putArray, null members are kept: they count towards the size and are written
        // as C0.
        putCount(out, v.size(), 0x80, 0xDE, 0xDF);
        for (const auto& [key, item] : v.items()) {
            putString(out, key);
            encodeInto(item, out);
        }
        break;
    }
}

// Reads bytes into a Value in one pass, each element built in its place in its container. A
// container's claimed size is checked against the bytes left before anything is reserved, so a
// short input never drives a large allocation.
// Every slot the decoder fills is a fresh null, which owns nothing: a value is made in its place
// from its type, with no temporary to move from and destroy.
template <class T>
T& make(Value& slot, Value::value_t type)
{
    // Constructs over the slot without destroying what was there, so a slot that already owned
    // memory would leak it. T and type must name the same kind, because the pointer is
    // dereferenced without a check.
    std::construct_at(&slot, type);
    return *slot.get_ptr<T*>();
}

void integer(Value& slot, std::int64_t n) { make<std::int64_t>(slot, Value::value_t::number_integer) = n; }
void number(Value& slot, double d) { make<double>(slot, Value::value_t::number_float) = d; }

// A forward cursor over borrowed bytes, which must outlive the decoder. Once a method returns
// false, the output may be half built and the cursor may stand anywhere, so decoding cannot be
// resumed.
class Decoder {
public:
    Decoder(const std::uint8_t* data, std::size_t size)
        : m_begin(data), m_p(data), m_end(data + size), m_reserveLeft(size)
    {
    }

    bool value(Value& out, std::size_t depth);
    bool atEnd() const { return m_p == m_end; }
    std::size_t left() const { return static_cast<std::size_t>(m_end - m_p); }
    std::string& error() { return m_error; }

private:
    // Keeps the first reason, the one closest to the fault, and returns false so that callers can
    // return its result directly.
    bool fail(std::string reason)
    {
        if (m_error.empty())
            m_error = std::move(reason);
        return false;
    }
    // Compares sizes rather than moving the pointer, since forming a pointer beyond the end of the
    // input would itself be undefined.
    bool need(std::size_t n) { return left() >= n ? true : truncated(); }
    [[gnu::noinline]] bool truncated() { return fail("truncated value"); }

    // Does no bounds check, so need must have succeeded for width first. The bytes are gathered
    // unsigned and then narrowed, which restores the sign for a signed T: FF 38 read as int16 is
    // -200.
    template <class T>
    T big(int width)
    {
        std::uint64_t v = 0;
        for (int k = 0; k < width; ++k)
            v = (v << 8) | m_p[k];
        m_p += width;
        return static_cast<T>(v);
    }
    bool length(int width, std::uint32_t& n)
    {
        if (!need(static_cast<std::size_t>(width)))
            return false;
        n = big<std::uint32_t>(width);
        return true;
    }

    bool text(std::uint32_t n, Value& out)
    {
        if (!need(n))
            return false;
        make<std::string>(out, Value::value_t::string).assign(reinterpret_cast<const char*>(m_p), n);
        m_p += n;
        return true;
    }
    bool binary(std::uint32_t n, Value& out)
    {
        if (!need(n))
            return false;
        out = Value::binary(Value::binary_t::container_type(m_p, m_p + n));
        m_p += n;
        return true;
    }
    bool ext(std::uint32_t n, Value& out)
    {
        // One more byte for the type that precedes the payload. The sum is widened first, because
        // in 32 bits a claim of 0xFFFFFFFF would wrap to 0 and pass.
        if (!need(std::size_t{n} + 1))
            return false;
        const auto type = static_cast<std::int8_t>(*m_p++);
        out = Value::binary(Value::binary_t::container_type(m_p, m_p + n), type);
        m_p += n;
        return true;
    }
    // Values that fit are stored as signed integers, so 5 has the same type whether it came as 05
    // or as CC 05.
    void unsignedValue(std::uint64_t u, Value& out)
    {
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            integer(out, static_cast<std::int64_t>(u));
        else
            make<std::uint64_t>(out, Value::value_t::number_unsigned) = u;
    }

    // Room to reserve for a container claiming n elements. Claims of nested containers share
    // the same bytes, so all reservations together stay within one element per input byte.
    std::size_t reserveFor(std::uint32_t n)
    {
        // With 100 bytes of input, an outer claim of 60 reserves 60 and leaves 40; an inner claim
        // of 50 then reserves only 40, and its vector grows by itself if more elements really
        // arrive.
        const std::size_t r = std::min<std::size_t>(n, m_reserveLeft);
        m_reserveLeft -= r;
        return r;
    }

    bool array(std::uint32_t n, Value& out, std::size_t depth);
    bool map(std::uint32_t n, Value& out, std::size_t depth);
    bool key(std::string_view& out, std::string& other);

    // Kept only to give the byte offset in the message about a malformed value.
    const std::uint8_t* m_begin;
    const std::uint8_t* m_p;
    const std::uint8_t* m_end;
    std::size_t m_reserveLeft;
    std::string m_error;
};

// Gives numeric keys one spelling: the integer 2 and the float 2.0 both become "2". The bound
// stays below 2^53, up to which every whole number is exact in a double. As a result, an array
// written with holes comes back as an object with keys such as "1" and "3".
std::string keyText(const Value& k)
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

// Expects out to be a fresh null, which the C0 case leaves as it is. The range tests before the
// switch take every tag outside 0xC0..0xDF, so the switch has to deal with those 32 alone.
bool Decoder::value(Value& out, std::size_t depth)
{
    if (!need(1))
        return false;
    const std::uint8_t tag = *m_p++;
    if (tag <= 0x7F) {
        integer(out, tag);
        return true;
    }
    if (tag >= 0xE0) {
        integer(out, static_cast<std::int8_t>(tag));
        return true;
    }
    if ((tag & 0xE0) == 0xA0)
        return text(tag & 0x1Fu, out);
    if ((tag & 0xF0) == 0x90)
        return array(tag & 0x0Fu, out, depth);
    if ((tag & 0xF0) == 0x80)
        return map(tag & 0x0Fu, out, depth);
    std::uint32_t n = 0;
    switch (tag) {
    case 0xC0:
        // The slot is null already.
        return true;
    case 0xC2:
    case 0xC3:
        make<bool>(out, Value::value_t::boolean) = tag == 0xC3;
        return true;
    case 0xC4:
    case 0xC5:
    case 0xC6:
        // The distance from the first tag gives the width of the length field: C4, C5 and C6 read
        // 1, 2 and 4 bytes. The && matters, as length has to move the cursor past that field
        // before the payload is read.
        return length(1 << (tag - 0xC4), n) && binary(n, out);
    case 0xC7:
    case 0xC8:
    case 0xC9:
        return length(1 << (tag - 0xC7), n) && ext(n, out);
    case 0xCA: {
        if (!need(4))
            return false;
        const auto bits = big<std::uint32_t>(4);
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        number(out, static_cast<double>(f));
        return true;
    }
    case 0xCB: {
        if (!need(8))
            return false;
        const auto bits = big<std::uint64_t>(8);
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        number(out, d);
        return true;
    }
    case 0xCC:
    case 0xCD:
    case 0xCE:
    case 0xCF: {
        const int width = 1 << (tag - 0xCC);
        if (!need(static_cast<std::size_t>(width)))
            return false;
        unsignedValue(big<std::uint64_t>(width), out);
        return true;
    }
    case 0xD0:
        if (!need(1))
            return false;
        integer(out, big<std::int8_t>(1));
        return true;
    case 0xD1:
        if (!need(2))
            return false;
        integer(out, big<std::int16_t>(2));
        return true;
    case 0xD2:
        if (!need(4))
            return false;
        integer(out, big<std::int32_t>(4));
        return true;
    case 0xD3:
        if (!need(8))
            return false;
        integer(out, big<std::int64_t>(8));
        return true;
    case 0xD4:
    case 0xD5:
    case 0xD6:
    case 0xD7:
    case 0xD8:
        // These tags carry no length field; the tag itself fixes the payload at 1, 2, 4, 8 or 16
        // bytes.
        return ext(1u << (tag - 0xD4), out);
    case 0xD9:
    case 0xDA:
    case 0xDB:
        return length(1 << (tag - 0xD9), n) && text(n, out);
    case 0xDC:
    case 0xDD:
        return length(tag == 0xDC ? 2 : 4, n) && array(n, out, depth);
    case 0xDE:
    case 0xDF:
        return length(tag == 0xDE ? 2 : 4, n) && map(n, out, depth);
    default:
        // 0xC1 is never used.
        return fail("malformed value at byte " + std::to_string(m_p - 1 - m_begin));
    }
}

bool Decoder::array(std::uint32_t n, Value& out, std::size_t depth)
{
    // The outermost value has depth 0, so kMaxDepth containers may nest and the next one is
    // refused. This bounds the recursion, and with it the call stack, whatever the input says.
    if (depth >= kMaxDepth)
        return fail("nesting deeper than " + std::to_string(kMaxDepth));
    // Every element takes at least one byte.
    if (n > left())
        return fail("truncated value");
    auto& items = make<Value::array_t>(out, Value::value_t::array);
    items.reserve(reserveFor(n));
    for (std::uint32_t i = 0; i < n; ++i) {
        // Each new element starts as null, as make requires. The reference to it stays valid
        // during the nested call, which never adds to this vector.
        if (!value(items.emplace_back(), depth + 1))
            return false;
    }
    return true;
}

// A text key, the common case, is read as a view of the input; any other key is decoded and
// turned into its text in `other`.
bool Decoder::key(std::string_view& out, std::string& other)
{
    if (!need(1))
        return false;
    // Only looked at, not consumed: for a key that is not a text, value() has to read the tag
    // again itself.
    const std::uint8_t tag = *m_p;
    std::uint32_t n = 0;
    if ((tag & 0xE0) == 0xA0) {
        ++m_p;
        n = tag & 0x1Fu;
    } else if (tag >= 0xD9 && tag <= 0xDB) {
        ++m_p;
        if (!length(1 << (tag - 0xD9), n))
            return false;
    } else {
        // A key has to become a text; a container key would be written out inside the key of
        // every map around it, growing without bound, and no table of the game has one.
        if ((tag & 0xF0) == 0x90 || (tag & 0xF0) == 0x80 || (tag >= 0xDC && tag <= 0xDF))
            return fail("a map key that is an array or a map");
        Value k;
        // Containers were refused above, and passing kMaxDepth as the depth would make value()
        // refuse one as well.
        if (!value(k, kMaxDepth))
            return false;
        other = keyText(k);
        out = other;
        return true;
    }
    if (!need(n))
        return false;
    out = std::string_view(reinterpret_cast<const char*>(m_p), n);
    m_p += n;
    return true;
}

bool Decoder::map(std::uint32_t n, Value& out, std::size_t depth)
{
    if (depth >= kMaxDepth)
        return fail("nesting deeper than " + std::to_string(kMaxDepth));
    // Every entry takes at least two bytes.
    if (n > left() / 2)
        return fail("truncated value");
    // Entries are gathered outside the slot, so out is still null if one of them fails.
    Value::object_t::Members members;
    members.reserve(reserveFor(n));
    // Reused for every key that is not a text. The name may be a view into it, valid only until
    // the next call of key, so the member is built from the name at once.
    std::string other;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::string_view name;
        if (!key(name, other))
            return false;
        auto& member = members.emplace_back(std::piecewise_construct, std::forward_as_tuple(name), std::forward_as_tuple());
        if (!value(member.second, depth + 1))
            return false;
    }
    // Our encoder writes keys in order, which the map takes as they are; any other order is
    // sorted once, and a repeated key keeps its last value.
    make<Value::object_t>(out, Value::value_t::object) = Value::object_t(std::move(members));
    return true;
}

} // namespace

// Appends without clearing out, which lets a caller put a header in front of the value.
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

// Sets error only on failure and leaves it untouched on success; it may be null when the reason is
// not wanted.
std::optional<Value> decode(std::span<const std::uint8_t> bytes, std::string* error)
{
    auto fail = [error](std::string reason) -> std::optional<Value> {
        if (error)
            *error = std::move(reason);
        return std::nullopt;
    };
    if (bytes.empty())
        return fail("empty input");
    Decoder decoder(bytes.data(), bytes.size());
    Value out;
    if (!decoder.value(out, 0))
        return fail(decoder.error().empty() ? "malformed value" : std::move(decoder.error()));
    // The input must be exactly one value: C0 C0 decodes its first null and is then refused for
    // the 1 byte left.
    if (!decoder.atEnd())
        return fail(std::to_string(decoder.left()) + " bytes after the value");
    return out;
}

} // namespace game::codec
