#include "run/ClockText.h"

namespace cl {

std::string ClockText(int seconds) {
    const int whole = seconds > 0 ? seconds : 0;
    const int s = whole % 60;
    return std::to_string(whole / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

}  // namespace cl
