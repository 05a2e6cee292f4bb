/*
 * Hands control to quillora::run and exits with status 0 when it returns.
 */
#include "hosts/window/window_app.hpp"

int main() { quillora::run(); }
