#pragma once
// Boarding progress at a stop: what to do and how far the swap of passengers has got.
//   doors closed, nobody moved yet   "Open the doors"
//   doors open                       "Off 2/4   On 1/5" (riders out of the train, passengers in)
//   everybody in                     "All aboard - close the doors"
// Shown during a stop step only; the counts are the passenger groups' own.

#include <string>

#include "platform/core/Engine.h"

namespace cl {

class Text;

class BoardingProgress : public Component {
public:
    std::string_view TypeName() const override { return "BoardingProgress"; }

    void LateUpdate() override;

    [[nodiscard]] static std::string ProgressText(bool doorsOpen, int out, int riders, int in,
                                                  int waiting);

    Ref<GameObject> BoardingUI;
    Ref<Text> BoardingLabel;

private:
    int shown_[5] = {-1, -1, -1, -1, -1};  // the values last written, so the text is not rebuilt
};

}  // namespace cl
