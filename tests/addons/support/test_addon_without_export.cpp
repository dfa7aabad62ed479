// A shared library that is no add-on: it exports a function, but not CorvantaGetAddon.

extern "C" __attribute__((visibility("default"))) int NotAnAddon() { return 1; }
