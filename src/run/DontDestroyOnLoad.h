#pragma once
// DontDestroyOnLoad: marks its own object to survive every scene load when created, with no
// registration (so several objects may carry it). Which objects carry it is scene data.

#include <string_view>

#include "platform/core/Engine.h"

namespace cl {

class DontDestroyOnLoad : public Component {
public:
    void Awake() override;

    [[nodiscard]] std::string_view TypeName() const override { return "DontDestroyOnLoad"; }
};

}  // namespace cl
