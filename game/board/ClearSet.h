#pragma once
// A clear set: the cells one clear takes, by cell. Sets are walked in key order and that order is
// part of play, so a key orders exactly as the cell's cellKey text ("x10y3" before "x1y5") does,
// without making the text: the text's bytes after the 'x' are packed into one number.
#include <charconv>
#include <cstdint>
#include <map>
#include <string>

#include "game/board/grid.h"

namespace board {

class ClearKey {
public:
    ClearKey(int x, int y) : m_x(x), m_y(y)
    {
        char buf[24];
        char* p = std::to_chars(buf, buf + 11, x).ptr;
        *p = 'y';
        p = std::to_chars(p + 1, buf + sizeof buf, y).ptr;
        const long n = p - buf;
        m_long = n > 8;
        for (long i = 0; i < 8; ++i)
            m_order = m_order << 8 | (i < n ? std::uint8_t(buf[i]) : 0);
    }

    int x() const { return m_x; }
    int y() const { return m_y; }
    /// The cell's cellKey text, for a log line.
    std::string text() const { return cellKey(m_x, m_y); }

    friend bool operator<(const ClearKey& a, const ClearKey& b)
    {
        // Texts that differ within their first eight bytes are ordered by them (a shorter one
        // is padded with zeros, below every character); only longer ones need the whole text.
        if (a.m_order != b.m_order)
            return a.m_order < b.m_order;
        return (a.m_long || b.m_long) && a.text() < b.text();
    }
    friend bool operator==(const ClearKey& a, const ClearKey& b) { return a.m_x == b.m_x && a.m_y == b.m_y; }

private:
    std::uint64_t m_order = 0; ///< the text's bytes after the 'x', first byte highest
    bool m_long = false;       ///< the text has more than those eight bytes
    int m_x, m_y;
};

using ClearSet = std::map<ClearKey, GridPtr>;

} // namespace board
