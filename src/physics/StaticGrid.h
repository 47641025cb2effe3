#pragma once
// A uniform grid over the static store's snapshots, so a moving body is tested
// only against the snapshots near it. It hands candidates back as indices in
// ascending (insertion) order, which keeps contact order, trigger recording and
// sounds exactly as a full scan of the store would give them.
//
// Cells are assigned with a small margin, so every snapshot that could overlap
// a query strictly is among its candidates; snapshots too large or far out for
// the grid, and queries of that kind, fall back to the full list.
#include "physics/Collider.h"
#include <cstdint>
#include <vector>

class StaticGrid {
public:
    void Build(const std::vector<Collider>& snapshots);
    // Indices of the snapshots whose cells meet the box, ascending; false when the
    // box cannot be placed on the grid (then every snapshot is a candidate).
    bool Candidates(const Collider& box, std::vector<uint32_t>& out);

private:
    struct CellRange {
        int x0, y0, x1, y1;
    };
    bool RangeOf(Vec2 centre, float halfWidth, float halfHeight, CellRange& out) const;

    float m_cell = 64;        // cell edge in world units
    float m_originX = 0, m_originY = 0;
    int m_columns = 0, m_rows = 0;
    std::vector<std::vector<uint32_t>> m_cells; // row-major; indices ascending in each
    std::vector<uint32_t> m_unplaced;           // snapshots every query must see
    std::vector<uint32_t> m_seen;               // per snapshot: the last query that took it
    uint32_t m_query = 0;
};
