// A stand-in for libcups with none of its functions, for print_without_cups_test.
namespace xtal::test {
int noCupsStub() {
    return 0;
}
}  // namespace xtal::test
