#pragma once
#include <cstddef>
#include <functional>

// Runs run(0) .. run(count - 1), at most `width` at once (the first on the
// calling thread, the others on threads of their own), starting each in that
// order on the first thread that is free: a slow one holds up no slot but its
// own. Before each but the first starts, mayStart(n) is asked; once it says
// no, none after it starts either. Returns how many started (the first ones),
// once all of them have ended. The rows they write share one commit of the
// user database, made before this returns, or, when the calling thread
// batches its rows already, the batch's next one.
size_t RunInWindow(size_t count, size_t width, const std::function<void(size_t)>& run,
                   const std::function<bool(size_t)>& mayStart);
