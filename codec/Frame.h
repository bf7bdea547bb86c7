#pragma once
// The game's frame: a 4-byte big-endian length N counting what follows (8 plus the body), the
// message id and the sequence number as 3-digit MessagePack fixstr texts (0xA3 + digits), then
// one MessagePack body, absent when N is 8. The same layout runs in both directions.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "codec/MsgPack.h"

namespace game::codec {

inline constexpr std::size_t kHeaderBytes = 12;
/// Bounds of the length field; a length outside them is a protocol error.
inline constexpr std::uint32_t kMinFrameLength = 8;
inline constexpr std::uint32_t kMaxFrameLength = 1u << 20;
inline constexpr std::size_t kMaxBodyBytes = kMaxFrameLength - kMinFrameLength;

struct Frame {
    std::string id;       ///< the message id's 3-digit text, as received ("150")
    std::string sequence; ///< the sequence number's 3-digit text ("007")
    std::optional<Value> body; ///< absent when the frame carries no body (N == 8)

    [[nodiscard]] int idNumber() const;
    [[nodiscard]] int sequenceNumber() const;
};

/// Builds a whole frame, the id and sequence printed as "%03d". Empty optional when the id is
/// not 100..999, the sequence not 0..999, or the encoded body is over kMaxBodyBytes.
[[nodiscard]] std::optional<Bytes> encodeFrame(int id, int sequence);
[[nodiscard]] std::optional<Bytes> encodeFrame(int id, int sequence, const Value& body);

/// Cuts a byte stream into frames, whether several arrive in one read or one over many reads.
/// Holds at most one incomplete frame plus the bytes of the latest feed. A protocol error (a
/// length outside kMinFrameLength..kMaxFrameLength, an id or sequence field that is not a
/// 3-digit fixstr, a body that is not exactly one MessagePack value) is sticky: the stream
/// cannot be trusted after it, so the reader drops its buffer, ignores later bytes and keeps
/// reporting Error until reset().
class FrameReader {
public:
    enum class Status { Frame, NeedMore, Error };

    /// Appends bytes as read from the socket. Call next() until it stops returning Frame.
    void feed(std::span<const std::uint8_t> bytes);

    /// Takes the next whole frame into out. NeedMore when no whole frame is buffered.
    [[nodiscard]] Status next(Frame& out);

    /// Why the stream broke; empty unless next() returned Error.
    [[nodiscard]] const std::string& error() const { return m_error; }
    [[nodiscard]] bool failed() const { return !m_error.empty(); }
    /// Bytes held that do not yet form a whole frame.
    [[nodiscard]] std::size_t buffered() const { return m_buffer.size() - m_start; }

    /// Forgets buffered bytes and any error, for a new connection.
    void reset();

private:
    Status fail(std::string reason);

    Bytes m_buffer;
    std::size_t m_start = 0; // consumed prefix of m_buffer, dropped lazily
    std::string m_error;
};

} // namespace game::codec
