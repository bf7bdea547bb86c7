#pragma once
// The frames a client wrote to a scripted peer, heartbeats (id 100) left out.
#include <vector>

#include "codec/Frame.h"
#include "platform/net/FakeSocketFactory.h"

namespace game::testing {

inline std::vector<codec::Frame> sentFrames(const platform::net::FakePeer& peer)
{
    codec::FrameReader reader;
    reader.feed(peer.getReceived());
    std::vector<codec::Frame> frames;
    codec::Frame frame;
    while (reader.next(frame) == codec::FrameReader::Status::Frame)
        if (frame.idNumber() != 100)
            frames.push_back(frame);
    return frames;
}

inline std::vector<int> sentIds(const platform::net::FakePeer& peer)
{
    std::vector<int> ids;
    for (const auto& frame : sentFrames(peer))
        ids.push_back(frame.idNumber());
    return ids;
}

} // namespace game::testing
