#pragma once
// On an object with a collider inside each waiting passenger's holder: when it is in the inside of
// the train (a collider tagged "InsideTrigger") while its group boards, it counts the passenger in
// its group and hides its parent object, the passenger getting in.

#include "platform/core/Engine.h"

namespace cl {

class PassengerInsideDetection : public Component {
public:
    std::string_view TypeName() const override { return "PassengerInsideDetection"; }

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;

private:
    void GetIn(Collider& other);
};

}  // namespace cl
