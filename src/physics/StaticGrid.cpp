#include "physics/StaticGrid.h"
#include <algorithm>
#include <cmath>

namespace {
constexpr int MaxCells = 1 << 16;       // the whole grid
constexpr int MaxCellsPerBox = 256;     // a box spanning more stays unplaced
constexpr float Margin = 1.0f / 256.0f; // of a cell: absorbs rounding of the box edges
constexpr float MaxCoordinate = 1.0e5f; // keeps float rounding of box edges well under the margin

bool Placeable(const StaticGrid::Box& b) {
    return std::fabs(b.centre.x) < MaxCoordinate && std::fabs(b.centre.y) < MaxCoordinate &&
           std::fabs(b.halfWidth) < MaxCoordinate && std::fabs(b.halfHeight) < MaxCoordinate; // also rejects NaN
}
} // namespace

bool StaticGrid::RangeOf(const Box& b, CellRange& r) const {
    if (!Placeable(b))
        return false;
    const Vec2 c = b.centre;
    const float hw = std::fabs(b.halfWidth), hh = std::fabs(b.halfHeight);
    const float m = Margin * m_cell;
    // A product with the inverse may round differently from the quotient; the
    // margin covers that too.
    auto cell = [this](float v, float origin) {
        const float f = (v - origin) * m_inverseCell;
        const int i = static_cast<int>(f); // the floor, without a library call
        return f < static_cast<float>(i) ? i - 1 : i;
    };
    r.x0 = std::max(0, cell(c.x - hw - m, m_originX));
    r.y0 = std::max(0, cell(c.y - hh - m, m_originY));
    r.x1 = std::min(m_columns - 1, cell(c.x + hw + m, m_originX));
    r.y1 = std::min(m_rows - 1, cell(c.y + hh + m, m_originY));
    return true;
}

bool StaticGrid::PlacedRange(const Box& b, CellRange& r) const {
    return RangeOf(b, r) && (r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) <= MaxCellsPerBox;
}

void StaticGrid::Build(const std::vector<Box>& boxes) {
    m_unplaced.clear();
    m_seen.assign(boxes.size(), 0);
    m_query = 0;
    m_columns = m_rows = 0;

    // Bounds and a cell about twice the typical box.
    float minX = 0, minY = 0, maxX = 0, maxY = 0, extent = 0;
    int placed = 0;
    for (const Box& s : boxes) {
        if (!Placeable(s))
            continue;
        const float hw = std::fabs(s.halfWidth), hh = std::fabs(s.halfHeight);
        const float x0 = s.centre.x - hw, x1 = s.centre.x + hw;
        const float y0 = s.centre.y - hh, y1 = s.centre.y + hh;
        if (placed == 0) {
            minX = x0, maxX = x1, minY = y0, maxY = y1;
        } else {
            minX = std::min(minX, x0), maxX = std::max(maxX, x1);
            minY = std::min(minY, y0), maxY = std::max(maxY, y1);
        }
        extent += 2 * std::max(hw, hh);
        ++placed;
    }
    if (placed == 0) {
        for (uint32_t i = 0; i < boxes.size(); ++i)
            m_unplaced.push_back(i);
        return;
    }
    m_cell = std::clamp(2 * extent / static_cast<float>(placed), 16.0f, 4096.0f);
    auto dims = [&] {
        m_columns = static_cast<int>((maxX - minX) / m_cell) + 2;
        m_rows = static_cast<int>((maxY - minY) / m_cell) + 2;
    };
    dims();
    while (static_cast<long>(m_columns) * m_rows > MaxCells) {
        m_cell *= 2;
        dims();
    }
    m_originX = minX - m_cell / 2;
    m_originY = minY - m_cell / 2;
    m_inverseCell = 1.0f / m_cell;

    // Counting sort into the flat array: count per cell, then fill in box order,
    // which leaves every cell's slice ascending.
    const size_t cells = static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows);
    m_cellStart.assign(cells + 1, 0);
    m_ranges.resize(boxes.size());
    for (uint32_t i = 0; i < boxes.size(); ++i) {
        CellRange& r = m_ranges[i];
        if (!PlacedRange(boxes[i], r)) {
            m_unplaced.push_back(i);
            r = {0, 0, -1, -1}; // no cells
            continue;
        }
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x)
                ++m_cellStart[static_cast<size_t>(y) * m_columns + x + 1];
    }
    for (size_t c = 0; c < cells; ++c)
        m_cellStart[c + 1] += m_cellStart[c];
    m_entries.resize(m_cellStart[cells]);
    // Filling moves each cell's start to its end, that is to the next cell's
    // start; one shift afterwards puts the starts back.
    for (uint32_t i = 0; i < boxes.size(); ++i) {
        const CellRange& r = m_ranges[i];
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x)
                m_entries[m_cellStart[static_cast<size_t>(y) * m_columns + x]++] = i;
    }
    for (size_t c = cells; c > 0; --c)
        m_cellStart[c] = m_cellStart[c - 1];
    m_cellStart[0] = 0;
}

bool StaticGrid::Candidates(const Box& query, std::vector<uint32_t>& out) {
    out.clear();
    CellRange r;
    if (m_columns == 0 || !RangeOf(query, r))
        return false;
    if (++m_query == 0) { // wrapped: forget every stamp
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_query = 1;
    }
    out = m_unplaced;
    for (uint32_t i : m_unplaced)
        m_seen[i] = m_query;
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) {
            const size_t c = static_cast<size_t>(y) * m_columns + x;
            for (uint32_t k = m_cellStart[c]; k < m_cellStart[c + 1]; ++k) {
                const uint32_t i = m_entries[k];
                if (m_seen[i] != m_query) {
                    m_seen[i] = m_query;
                    out.push_back(i);
                }
            }
        }
    std::sort(out.begin(), out.end());
    return true;
}
