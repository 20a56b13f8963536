# Make variables for the AddressSanitizer and UndefinedBehaviorSanitizer build.
SAN_FLAGS = -g -O1 -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
CXXFLAGS = $(SAN_FLAGS)
CXX17FLAGS = $(SAN_FLAGS)
LDFLAGS = -fsanitize=address,undefined
