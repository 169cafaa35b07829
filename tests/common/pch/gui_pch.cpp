// The suites with windows reuse this target's precompiled header. It has
// the definitions every one of them has and no more: gcc drops a header
// made with a definition its user lacks.
