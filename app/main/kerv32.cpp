// Entry point of the registration wizard.
int main() { return 0; }
