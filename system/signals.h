// Signals that end or stop the program: what it does first, so that nothing is left behind.
#pragma once

#include <cstdint>

// On every signal whose default action ends the program (all but those that stop it,
// continue it or are ignored by default), runs `cleanup`, which must be async-signal-safe,
// then ends the program by that same signal, its default action restored. A signal ignored or
// handled by someone else when this is called is left as it is. A later call replaces `cleanup`.
void end_by_signals_after(void (*cleanup)());

// On SIGTSTP, unless it is ignored: runs `before_stop`, stops the program as the default
// action would, and once it is continued runs `after_stop` with the nanoseconds it was
// stopped. On SIGCONT and SIGWINCH runs `on_change`. Each must be async-signal-safe; a null
// one is skipped. Calling it with all three null restores the default actions.
void on_stop_and_resize(void (*before_stop)(), void (*after_stop)(std::int64_t stopped),
                        void (*on_change)());
