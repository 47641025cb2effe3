// Test-side helpers shared by every test program.
