/*
 * Hands control to quillora::run; should that return, the exit status is 0.
 */
#include "lib.hpp"

int main() { quillora::run(); }
