#pragma once

#include "framework/core/ArrayView.h"

// The script machine's opcodes, one numbering for three groups: the core
// opcodes the compiler emits (0-37), the intrinsics registered operators
// compile to (38-64) and the forms only the linker's peephole optimiser
// writes (65-88). The list below is the one table: the enum, the name table
// kOpcodes and the listing all come from it.
//
// S is the value stack, G the global data, F the current frame. A reference is
// an 8-byte object pointer owning one count; retain and release are atomic
// unless the form ends in ST. "Pop b, then a": the first popped was pushed last.
// "label" is a label key before linking and an instruction address after.
// "sel" is a result selection: byte 4 offset, byte 5 length of the kept part.
// "ST flag" is 1 when the variable's type lacks the Threadsafe flag.
//
// clang-format off
//    name                              A               B                 effect
#define VANTOR_VM_OPCODES(X)                                                                                         \
  X(PushConst)                      /* n 1..8       constant          push the first n bytes of B              */ \
  X(PushExternalObject)             /* -            object (key)      retain the object, push the reference    */ \
  X(PushPadding)                    /* n            -                 grow S by n unwritten bytes               */ \
  X(PushGlobalByValue)              /* n            offset            push n bytes from G + B                   */ \
  X(PushGlobalByAdr)                /* -            offset            push the address G + B                    */ \
  X(PushGlobalObject)               /* ST flag      offset            retain and push the reference at G + B    */ \
  X(AssignGlobal)                   /* n            offset            pop n bytes into G + B                    */ \
  X(AssignGlobalObject)             /* ST flag      offset            pop a reference into G + B, release old   */ \
  X(PushLocalByValue)               /* n            offset            as PushGlobalByValue with F               */ \
  X(PushLocalByAdr)                 /* -            offset            as PushGlobalByAdr with F                 */ \
  X(PushLocalObject)                /* ST flag      offset            as PushGlobalObject with F                */ \
  X(AssignLocal)                    /* n            offset            as AssignGlobal with F                    */ \
  X(AssignLocalObject)              /* ST flag      offset            as AssignGlobalObject with F              */ \
  X(PushMemberByValue)              /* n            member offset     pop object, push n member bytes, release  */ \
  X(PushMemberByAdr)                /* -            member offset     object on top becomes member address      */ \
  X(PushMemberObject)               /* ST flag      member offset     object on top becomes member reference    */ \
  X(AssignMember)                   /* n            member offset     pop value and object, store, release      */ \
  X(AssignMemberObject)             /* ST flag      member offset     pop reference and object, store, release  */ \
  X(DiscardVariable)                /* n            n                 pop B bytes                               */ \
  X(DiscardObject)                  /* -            -                 pop a reference, release it               */ \
  X(Marker)                         /* -            label key         nothing; a jump target                    */ \
  X(Jump)                           /* -            label             continue at the target                    */ \
  X(JumpIfFalse8)                   /* -            label             pop 1 byte, jump when 0                   */ \
  X(JumpIfTrue8)                    /* -            label             pop 1 byte, jump when not 0               */ \
  X(JumpIfFalse32)                  /* -            label             pop 4 bytes, jump when 0                  */ \
  X(JumpIfTrue32)                   /* -            label             pop 4 bytes, jump when not 0              */ \
  X(Switch8)                        /* -            switch table      pop 1 byte, jump to its case or default   */ \
  X(Switch32)                       /* -            switch table      pop 4 bytes, jump to its case or default  */ \
  X(BindFnObject)                   /* container    function record   pop bound values, push a function object  */ \
  X(CallFn)                         /* sel          script function   call                                      */ \
  X(CallFnObject)                   /* sel          depth             call the function object at that depth    */ \
  X(Return)                         /* -            script function   leave the function                         */ \
  X(CallExternalFast)               /* -            binder            call the binder with S                    */ \
  X(CallExternal)                   /* -            function record   call its binder with record and context   */ \
  X(CallExternalX)                  /* 32 or 33     as that form      native call of a function object          */ \
  X(ReturnExternalMember)           /* sel          function record   keep the selected part of the result      */ \
  X(Data)                           /* 3 or 0       record            nothing; read by the instruction before   */ \
  X(Quit)                           /* -            -                 end the run                               */ \
  X(intrinsicNullObject)            /* -            type index        push the type's null object               */ \
  X(intrinsicNewObject)             /* -            type record       create, stamp and push a new object       */ \
  X(intrinsicObjectCast)            /* -            type record       keep the object or swap in the null one   */ \
  X(intrinsicValueEqual)            /* -            n                 pop two n-byte values, push equal byte    */ \
  X(intrinsicValueInequal)          /* -            n                 pop two n-byte values, push unequal byte  */ \
  X(intrinsicObjectInequal)         /* -            -                 pop two references, push differ byte      */ \
  X(intrinsicStringEqual)           /* -            -                 pop two Strings, push keys-equal byte     */ \
  X(intrinsicPreIncInt32)           /* -            -                 pop address, ++, push new value           */ \
  X(intrinsicPreDecInt32)           /* -            -                 pop address, --, push new value           */ \
  X(intrinsicPostIncInt32)          /* -            -                 pop address, ++, push old value           */ \
  X(intrinsicPostDecInt32)          /* -            -                 pop address, --, push old value           */ \
  X(intrinsicInt32LessThan)         /* -            -                 pop b, a; push Int32 a < b                */ \
  X(intrinsicAddAssignInt32)        /* -            -                 pop v, address; *address += v             */ \
  X(intrinsicSubtractAssignInt32)   /* -            -                 pop v, address; *address -= v             */ \
  X(intrinsicMulAssignInt32)        /* -            -                 pop v, address; *address *= v             */ \
  X(intrinsicAddInt32Pair)          /* -            -                 pop b, a; push a + b                      */ \
  X(intrinsicMulInt32Pair)          /* -            -                 pop b, a; push a * b                      */ \
  X(intrinsicAddAssignFloat32)      /* -            -                 pop v, address; *address += v             */ \
  X(intrinsicSubtractAssignFloat32) /* -            -                 pop v, address; *address -= v             */ \
  X(intrinsicMulAssignFloat32)      /* -            -                 pop v, address; *address *= v             */ \
  X(intrinsicAddFloat32Pair)        /* -            -                 pop b, a; push a + b                      */ \
  X(intrinsicSubFloat32Pair)        /* -            -                 pop b, a; push a - b                      */ \
  X(intrinsicMulFloat32Pair)        /* -            -                 pop b, a; push a * b                      */ \
  X(intrinsicDivFloat32Pair)        /* -            -                 pop b, a; push a / b, b of 0 taken as 1   */ \
  X(intrinsicInt32Next)             /* -            -                 Int32 foreach step                        */ \
  X(intrinsicIntegralArrayNext)     /* -            element size      plain-element foreach step                */ \
  X(intrinsicObjectArrayNext)       /* -            ST flag           object-element foreach step               */ \
  X(optimisationPushConst8)         /* 1            constant          push 1 byte of B                          */ \
  X(optimisationPushConst32)        /* 4 or 0       constant          push 4 bytes of B                         */ \
  X(optimisationPushConst64)        /* 8            constant          push 8 bytes of B                         */ \
  X(optimisationPushGlobalByValue32)/* 4            offset            push 4 bytes from G + B                   */ \
  X(optimisationAssignGlobal32)     /* 4            offset            pop 4 bytes into G + B                    */ \
  X(optimisationPushLocalByValue32) /* 4            offset            push 4 bytes from F + B                   */ \
  X(optimisationAssignLocal32)      /* 4            offset            pop 4 bytes into F + B                    */ \
  X(optimisationPushGlobalObjectST) /* 1            offset            PushGlobalObject, plain count             */ \
  X(optimisationAssignGlobalObjectST) /* 1          offset            AssignGlobalObject, plain count           */ \
  X(optimisationPushLocalObjectST)  /* 1            offset            PushLocalObject, plain count              */ \
  X(optimisationAssignLocalObjectST)/* 1            offset            AssignLocalObject, plain count            */ \
  X(optimisationValueEqual32)       /* -            -                 intrinsicValueEqual of 4 bytes            */ \
  X(optimisationValueInequal32)     /* -            -                 intrinsicValueInequal of 4 bytes          */ \
  X(optimisationValueEqual64)       /* -            -                 intrinsicValueEqual of 8 bytes            */ \
  X(optimisationValueInequal64)     /* -            -                 intrinsicValueInequal of 8 bytes          */ \
  X(optimisationCallFnOfValues)     /* sel          script function   CallFn of a frame without objects         */ \
  X(optimisationReturnVoid)         /* -            script function   Return without result                     */ \
  X(optimisationReturn8)            /* -            script function   Return of 1 byte                          */ \
  X(optimisationReturn32)           /* -            script function   Return of 4 bytes                         */ \
  X(optimisationReturnPointer)      /* -            script function   Return of a reference                     */ \
  X(optimisationIntegral4ArrayNext) /* -            -                 intrinsicIntegralArrayNext of 4 bytes     */ \
  X(optimisationIntegral8ArrayNext) /* -            -                 intrinsicIntegralArrayNext of 8 bytes     */ \
  X(optimisationIntegral24ArrayNext)/* -            -                 intrinsicIntegralArrayNext of 24 bytes    */ \
  X(optimisationObjectArrayNextST)  /* -            -                 intrinsicObjectArrayNext, plain count     */
// clang-format on

namespace Vantor::VM {

/// An instruction's operation; the names are the ones the table above gives.
enum class Opcode : unsigned char {
#define VANTOR_VM_OPCODE_ENUM(name) name,
  VANTOR_VM_OPCODES(VANTOR_VM_OPCODE_ENUM)
#undef VANTOR_VM_OPCODE_ENUM
      NumOpcode
};

/// The opcode names by number; the entry at NumOpcode names the count itself.
inline constexpr CStringView kOpcodes[] = {
#define VANTOR_VM_OPCODE_NAME(name) {#name, sizeof(#name) - 1},
    VANTOR_VM_OPCODES(VANTOR_VM_OPCODE_NAME)
#undef VANTOR_VM_OPCODE_NAME
        {"NumOpcode", sizeof("NumOpcode") - 1}};

static_assert(static_cast<unsigned int>(Opcode::Quit) == 37 && static_cast<unsigned int>(Opcode::NumOpcode) == 89);
static_assert(sizeof(kOpcodes) / sizeof(kOpcodes[0]) == 90);

/// The name of an opcode; a number past the table gives "NumOpcode".
constexpr CStringView GetOpcodeName(unsigned int opcode) noexcept {
  const unsigned int last = static_cast<unsigned int>(Opcode::NumOpcode);
  return kOpcodes[opcode < last ? opcode : last];
}

}  // namespace Vantor::VM
