// The timer's ticks in real time: a thread that ticks on absolute deadlines, so the rate never
// drifts, and a real lock for "interrupts disabled". Stands by while the sound's clock leads.
#pragma once

// Starts the thread and installs it as the timer's tick source (and its lock, for the rest of the
// process). Does nothing when it runs already.
void StartTickThread();
// Stops the thread and puts the manual clock back as the source. Safe to call more than once, and
// when nothing was started.
void StopTickThread();
