// Gives GoogleTest's precompiled header a target to be built for.
