// Linked with every object of vorn_logic and nothing but its own libraries: a call into Qt Widgets or
// into the forms stays undefined and fails the link.
int main()
{
    return 0;
}
