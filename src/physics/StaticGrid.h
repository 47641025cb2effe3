#pragma once
// A uniform grid over a list of boxes, so a query box is tested only against the
// boxes near it. Candidates come back as list indices in ascending order, which
// keeps every result in the order a full scan of the list would give it. The
// static store indexes its snapshots with it; collision detection indexes the
// moving bodies with it on every run.
//
// Cells are assigned with a small margin, so every box that could overlap a
// query strictly is among its candidates; boxes too large or far out for the
// grid, and queries of that kind, fall back to the full list.
//
// The cells are one flat array (a cell's boxes are a slice of it), so building
// again for a list of about the same size allocates nothing.
#include "physics/Collider.h"
#include <cstdint>
#include <vector>

class StaticGrid {
public:
    struct Box {
        Vec2 centre;
        float halfWidth = 0, halfHeight = 0; // signs are ignored
        bool operator==(const Box&) const = default;
    };
    static Box BoxOf(const Collider& c) { return {c.centre, c.HalfWidth, c.HalfHeight}; }

    void Build(const std::vector<Box>& boxes);
    // Indices of the boxes whose cells meet `query`, ascending; false when the
    // query cannot be placed on the grid (then every box is a candidate).
    bool Candidates(const Box& query, std::vector<uint32_t>& out);

private:
    struct CellRange {
        int x0, y0, x1, y1;
    };
    bool RangeOf(const Box& box, CellRange& out) const;
    // The cells of a listed box, or false when it stays unplaced.
    bool PlacedRange(const Box& box, CellRange& out) const;

    float m_cell = 64;        // cell edge in world units
    float m_inverseCell = 1.0f / 64;
    float m_originX = 0, m_originY = 0;
    int m_columns = 0, m_rows = 0;
    std::vector<uint32_t> m_cellStart; // per cell, its first entry in m_entries; one more at the end
    std::vector<uint32_t> m_entries;   // box indices, cell after cell, ascending within each
    std::vector<uint32_t> m_unplaced;  // boxes every query must see
    std::vector<uint32_t> m_seen;      // per box: the last query that took it
    std::vector<CellRange> m_ranges;   // per box while building
    uint32_t m_query = 0;
};
