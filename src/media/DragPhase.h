#pragma once

namespace nuvra::media {

// Where a drag is: the first move past the slop, each move after it, the release.
enum class DragPhase { began, changed, ended };

} // namespace nuvra::media
