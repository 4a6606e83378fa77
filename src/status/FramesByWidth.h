#pragma once

namespace nuvra::status {

// A row's frames, kept for the last width they were laid out at: measuring a row again at the
// same width (its preferred height, then its resize) does not lay its texts out twice. Whatever
// changes what the row shows or how large it draws it calls invalidate().
template <typename Frames>
class FramesByWidth {
public:
    template <typename Layout>
    const Frames& at(int width, Layout layout) const {
        if (width != width_) {
            frames_ = layout(width);
            width_ = width;
        }
        return frames_;
    }
    void invalidate() { width_ = -1; }

private:
    mutable Frames frames_{};
    mutable int width_ = -1;
};

} // namespace nuvra::status
