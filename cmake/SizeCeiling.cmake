# The most bytes the stripped Kestrow.exe, the file a user downloads, may have: the one place the figure is
# written. The build's size test holds the executable to it and the guards' check checks that test's comparison.
# 192 KiB: what the program needs today with room for one small feature, so that none is shaped to the last byte.
set(KESTROW_SIZE_CEILING 196608)
