SUB: RTN
\x\x; pasm file
.ORG 33000
.EQU regB 3
START: LP regB
  LIA 200
  JRNZP L1
  .include inc1.asm
L1: CALL SUB
  RJMP START
  BRNE START
  .DB 1, 2, 'A'
  .DW 0x1234
  .DS "AB"
