// The identity of this build, which a session's recording names: a digest of every file the
// game is built from, then git's name for the commit in brackets ("3fa2c1b0e4d2 (874d8dd-dirty)").
// Two builds of the same files have the same digest, whatever the compiler or its options.
#pragma once

const char* buildIdentity();
