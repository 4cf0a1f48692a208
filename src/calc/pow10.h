// Powers of ten in the 80-bit extended format, each the nearest value (ties to even): what
// the number reader scales by and RoundTo multiplies with. 10^0 .. 10^27 are exact.
//
// On the x87 path they are the compiler's long double literals; the software format gets the
// same values as bit patterns (sign and exponent, significand). The extended format's tests
// check each pattern against the literal.
#pragma once

#include "extended.h"

namespace xtal::pow10 {

// 10^0 .. 10^31.
inline constexpr SoftExtended kSoftLow[32] = {
    SoftExtended::fromBits(0x3FFF, 0x8000000000000000ull),  // 1e0
    SoftExtended::fromBits(0x4002, 0xA000000000000000ull),  // 1e1
    SoftExtended::fromBits(0x4005, 0xC800000000000000ull),  // 1e2
    SoftExtended::fromBits(0x4008, 0xFA00000000000000ull),  // 1e3
    SoftExtended::fromBits(0x400C, 0x9C40000000000000ull),  // 1e4
    SoftExtended::fromBits(0x400F, 0xC350000000000000ull),  // 1e5
    SoftExtended::fromBits(0x4012, 0xF424000000000000ull),  // 1e6
    SoftExtended::fromBits(0x4016, 0x9896800000000000ull),  // 1e7
    SoftExtended::fromBits(0x4019, 0xBEBC200000000000ull),  // 1e8
    SoftExtended::fromBits(0x401C, 0xEE6B280000000000ull),  // 1e9
    SoftExtended::fromBits(0x4020, 0x9502F90000000000ull),  // 1e10
    SoftExtended::fromBits(0x4023, 0xBA43B74000000000ull),  // 1e11
    SoftExtended::fromBits(0x4026, 0xE8D4A51000000000ull),  // 1e12
    SoftExtended::fromBits(0x402A, 0x9184E72A00000000ull),  // 1e13
    SoftExtended::fromBits(0x402D, 0xB5E620F480000000ull),  // 1e14
    SoftExtended::fromBits(0x4030, 0xE35FA931A0000000ull),  // 1e15
    SoftExtended::fromBits(0x4034, 0x8E1BC9BF04000000ull),  // 1e16
    SoftExtended::fromBits(0x4037, 0xB1A2BC2EC5000000ull),  // 1e17
    SoftExtended::fromBits(0x403A, 0xDE0B6B3A76400000ull),  // 1e18
    SoftExtended::fromBits(0x403E, 0x8AC7230489E80000ull),  // 1e19
    SoftExtended::fromBits(0x4041, 0xAD78EBC5AC620000ull),  // 1e20
    SoftExtended::fromBits(0x4044, 0xD8D726B7177A8000ull),  // 1e21
    SoftExtended::fromBits(0x4048, 0x878678326EAC9000ull),  // 1e22
    SoftExtended::fromBits(0x404B, 0xA968163F0A57B400ull),  // 1e23
    SoftExtended::fromBits(0x404E, 0xD3C21BCECCEDA100ull),  // 1e24
    SoftExtended::fromBits(0x4052, 0x84595161401484A0ull),  // 1e25
    SoftExtended::fromBits(0x4055, 0xA56FA5B99019A5C8ull),  // 1e26
    SoftExtended::fromBits(0x4058, 0xCECB8F27F4200F3Aull),  // 1e27
    SoftExtended::fromBits(0x405C, 0x813F3978F8940984ull),  // 1e28
    SoftExtended::fromBits(0x405F, 0xA18F07D736B90BE5ull),  // 1e29
    SoftExtended::fromBits(0x4062, 0xC9F2C9CD04674EDFull),  // 1e30
    SoftExtended::fromBits(0x4065, 0xFC6F7C4045812296ull),  // 1e31
};
// 10^(32 k), k = 0 .. 15.
inline constexpr SoftExtended kSoftMid[16] = {
    SoftExtended::fromBits(0x3FFF, 0x8000000000000000ull),  // 1e0
    SoftExtended::fromBits(0x4069, 0x9DC5ADA82B70B59Eull),  // 1e32
    SoftExtended::fromBits(0x40D3, 0xC2781F49FFCFA6D5ull),  // 1e64
    SoftExtended::fromBits(0x413D, 0xEFB3AB16C59B14A3ull),  // 1e96
    SoftExtended::fromBits(0x41A8, 0x93BA47C980E98CE0ull),  // 1e128
    SoftExtended::fromBits(0x4212, 0xB616A12B7FE617AAull),  // 1e160
    SoftExtended::fromBits(0x427C, 0xE070F78D3927556Bull),  // 1e192
    SoftExtended::fromBits(0x42E7, 0x8A5296FFE33CC930ull),  // 1e224
    SoftExtended::fromBits(0x4351, 0xAA7EEBFB9DF9DE8Eull),  // 1e256
    SoftExtended::fromBits(0x43BB, 0xD226FC195C6A2F8Cull),  // 1e288
    SoftExtended::fromBits(0x4426, 0x81842F29F2CCE376ull),  // 1e320
    SoftExtended::fromBits(0x4490, 0x9FA42700DB900AD2ull),  // 1e352
    SoftExtended::fromBits(0x44FA, 0xC4C5E310AEF8AA17ull),  // 1e384
    SoftExtended::fromBits(0x4564, 0xF28A9C07E9B09C59ull),  // 1e416
    SoftExtended::fromBits(0x45CF, 0x957A4AE1EBF7F3D4ull),  // 1e448
    SoftExtended::fromBits(0x4639, 0xB83ED8DC0795A262ull),  // 1e480
};
// 10^(512 k), k = 0 .. 9.
inline constexpr SoftExtended kSoftHigh[10] = {
    SoftExtended::fromBits(0x3FFF, 0x8000000000000000ull),  // 1e0
    SoftExtended::fromBits(0x46A3, 0xE319A0AEA60E91C7ull),  // 1e512
    SoftExtended::fromBits(0x4D48, 0xC976758681750C17ull),  // 1e1024
    SoftExtended::fromBits(0x53ED, 0xB2B8353B3993A7E4ull),  // 1e1536
    SoftExtended::fromBits(0x5A92, 0x9E8B3B5DC53D5DE5ull),  // 1e2048
    SoftExtended::fromBits(0x6137, 0x8CA554C020A1F0A6ull),  // 1e2560
    SoftExtended::fromBits(0x67DB, 0xF9895D25D88B5A8Bull),  // 1e3072
    SoftExtended::fromBits(0x6E80, 0xDD5DC8A2BF27F3F8ull),  // 1e3584
    SoftExtended::fromBits(0x7525, 0xC46052028A20979Bull),  // 1e4096
    SoftExtended::fromBits(0x7BCA, 0xAE3511626ED559F0ull),  // 1e4608
};
// 10^-k, k = 0 .. 20.
inline constexpr SoftExtended kSoftNeg[21] = {
    SoftExtended::fromBits(0x3FFF, 0x8000000000000000ull),  // 1e-0
    SoftExtended::fromBits(0x3FFB, 0xCCCCCCCCCCCCCCCDull),  // 1e-1
    SoftExtended::fromBits(0x3FF8, 0xA3D70A3D70A3D70Aull),  // 1e-2
    SoftExtended::fromBits(0x3FF5, 0x83126E978D4FDF3Bull),  // 1e-3
    SoftExtended::fromBits(0x3FF1, 0xD1B71758E219652Cull),  // 1e-4
    SoftExtended::fromBits(0x3FEE, 0xA7C5AC471B478423ull),  // 1e-5
    SoftExtended::fromBits(0x3FEB, 0x8637BD05AF6C69B6ull),  // 1e-6
    SoftExtended::fromBits(0x3FE7, 0xD6BF94D5E57A42BCull),  // 1e-7
    SoftExtended::fromBits(0x3FE4, 0xABCC77118461CEFDull),  // 1e-8
    SoftExtended::fromBits(0x3FE1, 0x89705F4136B4A597ull),  // 1e-9
    SoftExtended::fromBits(0x3FDD, 0xDBE6FECEBDEDD5BFull),  // 1e-10
    SoftExtended::fromBits(0x3FDA, 0xAFEBFF0BCB24AAFFull),  // 1e-11
    SoftExtended::fromBits(0x3FD7, 0x8CBCCC096F5088CCull),  // 1e-12
    SoftExtended::fromBits(0x3FD3, 0xE12E13424BB40E13ull),  // 1e-13
    SoftExtended::fromBits(0x3FD0, 0xB424DC35095CD80Full),  // 1e-14
    SoftExtended::fromBits(0x3FCD, 0x901D7CF73AB0ACD9ull),  // 1e-15
    SoftExtended::fromBits(0x3FC9, 0xE69594BEC44DE15Bull),  // 1e-16
    SoftExtended::fromBits(0x3FC6, 0xB877AA3236A4B449ull),  // 1e-17
    SoftExtended::fromBits(0x3FC3, 0x9392EE8E921D5D07ull),  // 1e-18
    SoftExtended::fromBits(0x3FBF, 0xEC1E4A7DB69561A5ull),  // 1e-19
    SoftExtended::fromBits(0x3FBC, 0xBCE5086492111AEBull),  // 1e-20
};

#ifdef XTAL_HAVE_X87
inline constexpr long double kX87Low[32] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L,
    1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L,
    1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L, 1e28L, 1e29L, 1e30L, 1e31L};
inline constexpr long double kX87Mid[16] = {1e0L,   1e32L,  1e64L,  1e96L,  1e128L, 1e160L,
                                            1e192L, 1e224L, 1e256L, 1e288L, 1e320L, 1e352L,
                                            1e384L, 1e416L, 1e448L, 1e480L};
inline constexpr long double kX87High[10] = {1e0L,    1e512L,  1e1024L, 1e1536L, 1e2048L,
                                             1e2560L, 1e3072L, 1e3584L, 1e4096L, 1e4608L};
inline constexpr long double kX87Neg[21] = {
    1e0L,   1e-1L,  1e-2L,  1e-3L,  1e-4L,  1e-5L,  1e-6L,  1e-7L,  1e-8L,  1e-9L,  1e-10L,
    1e-11L, 1e-12L, 1e-13L, 1e-14L, 1e-15L, 1e-16L, 1e-17L, 1e-18L, 1e-19L, 1e-20L};
#endif

#ifdef XTAL_X87_EXTENDED
inline constexpr const long double (&kLow)[32] = kX87Low;
inline constexpr const long double (&kMid)[16] = kX87Mid;
inline constexpr const long double (&kHigh)[10] = kX87High;
inline constexpr const long double (&kNeg)[21] = kX87Neg;
#else
inline constexpr const SoftExtended (&kLow)[32] = kSoftLow;
inline constexpr const SoftExtended (&kMid)[16] = kSoftMid;
inline constexpr const SoftExtended (&kHigh)[10] = kSoftHigh;
inline constexpr const SoftExtended (&kNeg)[21] = kSoftNeg;
#endif

}  // namespace xtal::pow10
