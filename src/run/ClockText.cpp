#include "run/ClockText.h"

namespace cl {

std::string ClockText(float seconds) {
    const int whole = int(seconds);  // truncates toward zero, as the countdown does
    return std::to_string(whole / 60) + ":" + std::to_string(whole % 60);
}

}  // namespace cl
