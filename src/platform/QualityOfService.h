#pragma once

namespace nuvra::platform {

// Priority classes of the global queues, highest first.
enum class QualityOfService { UserInteractive, UserInitiated, Default, Utility, Background };

} // namespace nuvra::platform
