// Sanitized test programs only: a library, once loaded, stays loaded until the process ends.
//
// Why: the GL stack behind SDL's renderer (the GL and EGL dispatchers, Mesa and its driver) keeps
// state in its own globals and is unloaded when SDL's video stops. LeakSanitizer looks at exit,
// after that, and finds the state pointed to by nothing, from an "unknown module" that no
// suppression can name. With unloading turned off the state is reachable again, and a block the
// program itself forgot still shows.

// Leaves the library loaded and reports success; the executable's definition is the one every
// library's call finds.
extern "C" int dlclose(void*) { return 0; }
