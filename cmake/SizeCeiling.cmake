# The most bytes the stripped Kestrow.exe, the file a user downloads, may have: the one place the figure is
# written. The build's size test holds the executable to it and the guards' check checks that test's comparison.
# 196 KiB: what the program needs today (195,584 bytes) with room for a small feature, so that none is shaped to
# the last byte.
set(KESTROW_SIZE_CEILING 200704)
