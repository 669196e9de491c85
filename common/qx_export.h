#pragma once

// Marks a function as part of a library's binary interface: visible, default calling convention.
// Combine with extern "C" for the host's plain-name exports.
#define QX_EXPORT __attribute__((visibility("default")))
