#include "physics/StaticGrid.h"
#include <algorithm>
#include <cmath>

namespace {
constexpr int MaxCells = 1 << 16;       // the whole grid
constexpr int MaxCellsPerBox = 256;     // a snapshot spanning more stays unplaced
constexpr float Margin = 1.0f / 256.0f; // of a cell: absorbs rounding of the box edges
constexpr float MaxCoordinate = 1.0e5f; // keeps float rounding of box edges well under the margin
} // namespace

bool StaticGrid::RangeOf(Vec2 c, float hw, float hh, CellRange& r) const {
    if (!(std::fabs(c.x) < MaxCoordinate && std::fabs(c.y) < MaxCoordinate &&
          std::fabs(hw) < MaxCoordinate && std::fabs(hh) < MaxCoordinate))
        return false; // also rejects NaN
    hw = std::fabs(hw);
    hh = std::fabs(hh);
    const float m = Margin * m_cell;
    auto cell = [this](float v, float origin) {
        return static_cast<int>(std::floor((v - origin) / m_cell));
    };
    r.x0 = std::max(0, cell(c.x - hw - m, m_originX));
    r.y0 = std::max(0, cell(c.y - hh - m, m_originY));
    r.x1 = std::min(m_columns - 1, cell(c.x + hw + m, m_originX));
    r.y1 = std::min(m_rows - 1, cell(c.y + hh + m, m_originY));
    return true;
}

void StaticGrid::Build(const std::vector<Collider>& snapshots) {
    m_cells.clear();
    m_unplaced.clear();
    m_seen.assign(snapshots.size(), 0);
    m_query = 0;
    m_columns = m_rows = 0;

    // Bounds and a cell about twice the typical box.
    float minX = 0, minY = 0, maxX = 0, maxY = 0, extent = 0;
    int placed = 0;
    for (const Collider& s : snapshots) {
        const float hw = std::fabs(s.HalfWidth), hh = std::fabs(s.HalfHeight);
        if (!(std::fabs(s.centre.x) < MaxCoordinate && std::fabs(s.centre.y) < MaxCoordinate &&
              hw < MaxCoordinate && hh < MaxCoordinate))
            continue;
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
        for (uint32_t i = 0; i < snapshots.size(); ++i)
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
    m_cells.resize(static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows));

    for (uint32_t i = 0; i < snapshots.size(); ++i) {
        const Collider& s = snapshots[i];
        CellRange r;
        if (!RangeOf(s.centre, s.HalfWidth, s.HalfHeight, r) ||
            (r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) > MaxCellsPerBox) {
            m_unplaced.push_back(i);
            continue;
        }
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x)
                m_cells[static_cast<size_t>(y) * m_columns + x].push_back(i);
    }
}

bool StaticGrid::Candidates(const Collider& box, std::vector<uint32_t>& out) {
    out.clear();
    CellRange r;
    if (m_columns == 0 || !RangeOf(box.centre, box.HalfWidth, box.HalfHeight, r))
        return false;
    if (++m_query == 0) { // wrapped: forget every stamp
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_query = 1;
    }
    out = m_unplaced;
    for (uint32_t i : m_unplaced)
        m_seen[i] = m_query;
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x)
            for (uint32_t i : m_cells[static_cast<size_t>(y) * m_columns + x])
                if (m_seen[i] != m_query) {
                    m_seen[i] = m_query;
                    out.push_back(i);
                }
    std::sort(out.begin(), out.end());
    return true;
}
