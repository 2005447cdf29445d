// kelo's entry point: hands the command line to the shell.
int main() { return 0; }
