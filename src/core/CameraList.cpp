/*
 * Appends camera records and builds each one's world-to-NDC matrix on demand, cached until dirty
 * is set again.
 */
#include "core/CameraList.h"
#include "platform/StableMath.h"
#include <cmath>

int CameraList::AddCamera(Vec3 position, float zoom, float rotation) {
    Camera c;
    c.index = count;
    c.position = position;
    c.panStart = position;
    c.zoom = zoom;
    c.rotation = rotation;
    // Growth can move the records, so a pointer from View() may dangle after this.
    cameras.push_back(c);
    return count++;
}

const Mat4& Camera::GetViewMatrix() {
    if (!dirty)
        return m_view;
    float a = zoom * scale.x, b = zoom * scale.y;
    float cx = position.x, cy = position.y;
    float p = 0, q = 0;
    if (shaking) {
        float theta = rotation * 0.017453292f;
        float s = stable::Sin(theta), c = stable::Cos(theta);
        // Taken before the cosine scales a and b below.
        p = s * a;
        q = -(s * b);
        a *= c;
        b *= c;
        cx += shakeOffset.x;
        cy += shakeOffset.y;
    }
    m_view = Mat4::Identity();
    m_view.m[0][0] = a;
    m_view.m[0][1] = q;
    m_view.m[1][0] = p;
    m_view.m[1][1] = b;
    // Puts the centre at NDC 0: at zoom 1, unshaken, centre x 960 gives -1.
    m_view.m[3][0] = -(a * cx + p * cy);
    m_view.m[3][1] = -(q * cx + b * cy);
    dirty = false;
    return m_view;
}
