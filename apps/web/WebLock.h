#pragma once
// The saves' lock in the browser: the Web Lock the page took for this tab before the game
// started (pre.js), since flock means nothing there. A second tab of the game on the same site
// finds it taken, and its store reads and writes nothing and tells the player why.

#include <memory>

#include "platform/prefs/FolderLock.h"

namespace cl::web {

// What pre.js found: "held", "busy" (another tab has the game) or "unavailable" (no Web Locks:
// a page served over plain http to another machine is not a secure context).
enum class TabLock { Held, Busy, Unavailable };

// Reads the page's answer.
[[nodiscard]] TabLock PageTabLock();

// A lock that reports `state`. Unavailable is taken as held, with a warning: refusing to save
// there would leave a phone on a plain-http address unable to keep any progress.
[[nodiscard]] std::unique_ptr<FolderLock> MakeTabLock(TabLock state);

}  // namespace cl::web
