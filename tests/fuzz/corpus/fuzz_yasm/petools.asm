\x\x        ORG  $8030
REG_B	EQU  $03
CAL_W EQU $FFE8
        DW   $080F
        DB   $01
C2M:    LIA  $E8
        LP   REG_B
        LIDP CAL_W
JR1S:   JRP  JR1E
        CAL  $04B4
JR1E:   LOOP JR1S
        RA
        DATA
        TEST 8
        RTN
