#include "audio/EnvironmentAmbience.h"

#include "audio/SoundManager.h"

namespace cl {

void EnvironmentAmbience::OnEnable() {
    SoundManager* s = sound.Get();
    if (s == nullptr || !ambience) {
        Log::Warning("EnvironmentAmbience on '", gameObject().name(),
                     "': no sound manager or ambience source; the environment stays quiet");
        return;
    }
    s->SetSourceLevel(ambience.Get(), 1.0f);
}

void EnvironmentAmbience::OnDisable() {
    // The scene may be going away: either end may already be gone.
    if (SoundManager* s = sound.Get()) {
        s->SetSourceLevel(ambience.Get(), 0.0f);
    }
}

}  // namespace cl
