/*
 * Builds outgoing frames and cuts an incoming byte stream back into them. Both encodeFrame
 * overloads go through build, which writes a placeholder length, the two digit fields and the
 * body, then fills the length in. On the receiving side feed appends to one buffer and next parses
 * at m_start, which moves on only when a whole frame has been taken. A non-empty m_error is the
 * failed state that feed and next test first.
 */
#include "codec/Frame.h"

#include <cstdio>
#include <utility>

namespace game::codec {
namespace {

constexpr std::size_t kFieldBytes = 4;

void putThreeDigits(Bytes& out, int n)
{
    char text[4];
    std::snprintf(text, sizeof text, "%03d", n);
    out.push_back(0xA3);
    out.insert(out.end(), text, text + 3);
}

bool readThreeDigits(const std::uint8_t* p, std::string& out)
{
    if (p[0] != 0xA3)
        return false;
    for (int i = 1; i <= 3; ++i)
        if (p[i] < '0' || p[i] > '9')
            return false;
    out.assign(reinterpret_cast<const char*>(p + 1), 3);
    return true;
}

// Checks nothing itself: the text must hold digits only, as readThreeDigits guarantees for
// received frames. "007" gives 7 and an empty text gives 0.
int digitsValue(const std::string& text)
{
    int n = 0;
    for (char c : text)
        n = n * 10 + (c - '0');
    return n;
}

std::optional<Bytes> build(int id, int sequence, const Value* body)
{
    if (id < 100 || id > 999 || sequence < 0 || sequence > 999)
        return std::nullopt;
    // The length is known only after the body is encoded, so its four bytes are held open with
    // zeros.
    Bytes out(kFieldBytes, 0);
    putThreeDigits(out, id);
    putThreeDigits(out, sequence);
    if (body) {
        encode(*body, out);
        if (out.size() - kHeaderBytes > kMaxBodyBytes)
            return std::nullopt;
    }
    // The length field does not count itself: a frame without a body is 12 bytes long and stores
    // 8, as 00 00 00 08.
    const auto length = static_cast<std::uint32_t>(out.size() - kFieldBytes);
    for (std::size_t k = 0; k < kFieldBytes; ++k)
        out[k] = static_cast<std::uint8_t>(length >> (24 - 8 * k));
    return out;
}

} // namespace

int Frame::idNumber() const { return digitsValue(id); }
int Frame::sequenceNumber() const { return digitsValue(sequence); }

std::optional<Bytes> encodeFrame(int id, int sequence) { return build(id, sequence, nullptr); }

std::optional<Bytes> encodeFrame(int id, int sequence, const Value& body) { return build(id, sequence, &body); }

void FrameReader::feed(std::span<const std::uint8_t> bytes)
{
    if (failed())
        return;
    // With everything consumed, clearing moves no bytes, so this cheap case is tried before the
    // erase.
    if (m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    } else if (m_start > m_buffer.size() / 2) {
        // Drop the consumed prefix once it dominates, so copying stays linear overall.
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_start));
        m_start = 0;
    }
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
}

FrameReader::Status FrameReader::next(Frame& out)
{
    if (failed())
        return Status::Error;
    const std::size_t available = m_buffer.size() - m_start;
    if (available < kFieldBytes)
        return Status::NeedMore;
    const std::uint8_t* p = m_buffer.data() + m_start;
    const std::uint32_t length = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16)
        | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
    // Judge the length as soon as it is known, so a bad one is never waited on or buffered.
    if (length < kMinFrameLength || length > kMaxFrameLength)
        return fail("frame length " + std::to_string(length) + " outside " + std::to_string(kMinFrameLength)
            + ".." + std::to_string(kMaxFrameLength));
    if (available < kHeaderBytes)
        return Status::NeedMore;
    // Parsed into a local, so out stays untouched unless a whole frame is returned. While the body
    // is incomplete, each call reads the header again from the same m_start.
    Frame frame;
    if (!readThreeDigits(p + 4, frame.id))
        return fail("message id is not a 3-digit text");
    if (!readThreeDigits(p + 8, frame.sequence))
        return fail("sequence number of message " + frame.id + " is not a 3-digit text");
    // A length of 20 means 12 body bytes, so 24 bytes must be buffered in all.
    const std::size_t bodyLength = length - kMinFrameLength;
    if (available < kHeaderBytes + bodyLength)
        return Status::NeedMore;
    if (bodyLength > 0) {
        std::string reason;
        frame.body = decode(std::span(p + kHeaderBytes, bodyLength), &reason);
        if (!frame.body)
            return fail("body of message " + frame.id + " (" + std::to_string(bodyLength) + " bytes): " + reason);
    }
    m_start += kHeaderBytes + bodyLength;
    out = std::move(frame);
    return Status::Frame;
}

void FrameReader::reset()
{
    m_buffer.clear();
    m_start = 0;
    m_error.clear();
}

FrameReader::Status FrameReader::fail(std::string reason)
{
    // The reason must not be empty, since failed() tests only this text.
    m_error = std::move(reason);
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_start = 0;
    return Status::Error;
}

} // namespace game::codec
