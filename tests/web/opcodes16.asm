; SPDX-License-Identifier: BSD-2-Clause
; 16-bit code for every opcode group of the 8086 to the 386 and the x87 of
; the 8087 to the 387, with the 66h and 67h prefixes, in real mode:
; tests/web/disassembler_test.js assembles it with nasm and holds the
; page's disassembler to ndisasm on its bytes. Nothing runs it.
;
; Left out: LOADALL and the 386's UMOV, IBTS and XBTS (undocumented or
; withdrawn), MOV to and from the test registers (0F 24, 0F 26, the 386
; and 486 alone), and 8086's POP CS (0Fh, the later processors' escape).
bits 16
cpu 386
org 0x100

start:
; ---- 8086: arithmetic and logic, 00h to 3Fh -----------------------------
%macro alu 1
    %1 [bx+si], al
    %1 [bx+di+12h], ax
    %1 cl, [bp+si+1234h]
    %1 dx, [bp+di]
    %1 al, 12h
    %1 ax, strict word 1234h
%endmacro
    alu add
    alu or
    alu adc
    alu sbb
    alu and
    alu sub
    alu xor
    alu cmp
    push es
    pop es
    push cs
    push ss
    pop ss
    push ds
    pop ds
    daa
    das
    aaa
    aas
    es mov ax, [si]
    cs mov ax, [di]
    ss mov ax, [1234h]
    ds mov ax, [bx]

; ---- the ModRM addressing forms -----------------------------------------
    mov ax, [bx+si]
    mov ax, [bx+di]
    mov ax, [bp+si]
    mov ax, [bp+di]
    mov ax, [si]
    mov ax, [di]
    mov ax, [1234h]
    mov ax, [bx]
    mov ax, [bx+si-2]
    mov ax, [bp+7Fh]
    mov ax, [bp]
    mov ax, [si+1234h]
    mov ax, [di+8000h]
    mov ax, [bx-1]

; ---- 40h to 7Fh ---------------------------------------------------------
    inc ax
    inc di
    dec cx
    dec sp
    push bx
    push bp
    pop si
    pop dx
    jo $+2
    jno $+2
    jb $+2
    jae $+2
    je $+2
    jne $+2
    jbe $+2
    ja $+2
    js $+2
    jns $+2
    jp $+2
    jnp $+2
    jl $+2
    jge $+2
    jle $+2
    jg start

; ---- 80h to 8Fh ---------------------------------------------------------
    add byte [bx], 12h
    or word [si+4], 1234h
    adc word [di], byte -2
    sbb byte [bp+di+2], 7Fh
    and word [1234h], 0FF00h
    sub word [bx+si], byte 3
    xor byte [si], 80h
    cmp word [bp], byte -1
    test [bx], cl
    test [si], dx
    xchg [bx+di], al
    xchg cx, [bp+si]
    mov [bx], dl
    mov [bp+2], sp
    mov bh, [di]
    mov si, [bx+si+1]
    mov [bx], es
    mov ax, cs
    mov dx, ss
    mov [si], ds
    lea bx, [bp+di+12h]
    mov es, ax
    mov ss, [bx]
    mov ds, dx
    pop word [bx+2]

; ---- 90h to 9Fh ---------------------------------------------------------
    nop
    xchg ax, cx
    xchg ax, di
    cbw
    cwd
    call 1234h:5678h
    wait
    pushf
    popf
    sahf
    lahf

; ---- A0h to BFh ---------------------------------------------------------
    mov al, [1234h]
    mov ax, [5678h]
    mov [1234h], al
    mov [5678h], ax
    movsb
    movsw
    cmpsb
    cmpsw
    test al, 12h
    test ax, 1234h
    stosb
    stosw
    lodsb
    lodsw
    scasb
    scasw
    rep movsb
    rep stosw
    repe cmpsb
    repne scasw
    es movsw
    mov al, 12h
    mov ch, 34h
    mov bh, 56h
    mov ax, 1234h
    mov bp, 5678h
    mov di, 9ABCh

; ---- C0h to CFh ---------------------------------------------------------
    ret 4
    ret
    les bx, [si]
    lds si, [bx+6]
    mov byte [bx], 12h
    mov word [bp+di+1234h], 5678h
    retf 8
    retf
    int3
    int 21h
    into
    iret

; ---- D0h to DFh (the x87 further below) ---------------------------------
%macro shifts 1
    %1 byte [bx], 1
    %1 word [si], 1
    %1 al, cl
    %1 dx, cl
%endmacro
    shifts rol
    shifts ror
    shifts rcl
    shifts rcr
    shifts shl
    shifts shr
    shifts sar
    aam
    aam 10h
    aad
    aad 16
    db 0D6h                     ; SALC, undocumented but on every one of them
    xlatb
    cs xlatb

; ---- E0h to EFh ---------------------------------------------------------
    loopne $
    loope $
    loop $
    jcxz $
    in al, 60h
    in ax, 40h
    out 20h, al
    out 42h, ax
    call near start
    jmp near start
    jmp 0F000h:0FFF0h
    jmp short $
    in al, dx
    in ax, dx
    out dx, al
    out dx, ax

; ---- F0h to FFh ---------------------------------------------------------
    lock add [bx], ax
    lock xchg [si], cx
    hlt
    cmc
%macro unary 1
    %1 byte [bx+si]
    %1 word [bp+2]
    %1 cl
    %1 dx
%endmacro
    test byte [bx], 12h
    test word [bx], 1234h
    unary not
    unary neg
    unary mul
    unary imul
    unary div
    unary idiv
    clc
    stc
    cli
    sti
    cld
    std
    inc byte [bx]
    dec byte [si+3]
    inc word [bx]
    dec word [di]
    call [bx]
    call far [si]
    jmp [bp+di]
    jmp far [1234h]
    push word [bx+si]
    int 1                       ; CD 01
    db 0F1h                     ; INT1 (ICEBP), undocumented

; ---- the 80186 ----------------------------------------------------------
    pusha
    popa
    bound ax, [bx]
    push 1234h
    push byte -3
    imul ax, [bx], 1234h
    imul cx, dx, byte 7
    insb
    insw
    outsb
    outsw
    rep insw
    rep outsb
    rol byte [bx], 3
    shr word [si], 5
    sar cx, 2
    enter 16, 0
    enter 8, 2
    leave

; ---- the 80286 ----------------------------------------------------------
    arpl [bx], ax
    sldt [bx]
    str ax
    lldt [si]
    ltr dx
    verr [bx+2]
    verw ax
    sgdt [bx]
    sidt [si]
    lgdt [di]
    lidt [bp+2]
    smsw ax
    lmsw [bx]
    lar ax, [bx]
    lsl cx, dx
    clts

; ---- the 80386: the 0Fh page --------------------------------------------
    jo near start
    jno near start
    jb near start
    jae near start
    je near start
    jne near start
    jbe near start
    ja near start
    js near start
    jns near start
    jp near start
    jnp near start
    jl near start
    jge near start
    jle near start
    jg near start
    seto al
    setno [bx]
    setb cl
    setae dl
    sete bl
    setne ah
    setbe ch
    seta dh
    sets bh
    setns [si]
    setp [di]
    setnp [bp+2]
    setl al
    setge al
    setle al
    setg al
    db 0x0F, 0x90, 0x90, 0x90, 0x13 ; seto with reg field 2, as in samples/PROG2.EXE
    push fs
    pop fs
    push gs
    pop gs
    bt [bx], ax
    bts [si], cx
    btr [di], dx
    btc [bx+si], bx
    bt word [bx], 3
    bts ax, 4
    btr word [si], 5
    btc dx, 6
    shld [bx], ax, 4
    shld dx, ax, cl
    shrd [si], cx, 8
    shrd bx, cx, cl
    imul ax, [bx]
    lss sp, [bx]
    lfs si, [bx+4]
    lgs di, [bp]
    movzx ax, byte [bx]
    movzx eax, word [si]
    movsx cx, dl
    movsx edx, word [di]
    bsf ax, [bx]
    bsr cx, dx
    mov eax, cr0
    mov cr0, eax
    mov cr3, ebx
    mov eax, cr2
    mov ebx, dr7
    mov dr0, ecx
    fs mov ax, [bx]
    gs mov [si], dx

; ---- the 80386: 66h, operands of 32 bits --------------------------------
    mov eax, 12345678h
    add ebx, ecx
    sub edx, [bx]
    and eax, 0FFFF0000h
    cmp esi, byte -1
    inc eax
    dec edi
    push ebp
    pop esi
    push dword 12345678h
    pushad
    popad
    pushfd
    popfd
    cwde
    cdq
    movsd
    stosd
    lodsd
    rep movsd
    imul eax, ebx, 10
    shl eax, 4
    xchg eax, edx
    in eax, dx
    out 20h, eax
    iretd
    call dword start
    jmp dword start
    o32 retf
    jmp dword 1234h:12345678h

; ---- the 80386: 67h, addresses of 32 bits -------------------------------
    mov ax, [eax]
    mov ax, [ebx+ecx]
    mov ax, [esi+edi*2]
    mov ax, [ebp+eax*4+12h]
    mov ax, [esp+8]
    mov ax, [ecx*8+12345678h]
    mov ax, [dword 12345678h]
    mov eax, [edx+ebx*4+12345678h]
    lea eax, [eax+eax*2]
    mov byte [edi], 12h
    a32 movsb
    a32 rep stosw
    a32 lodsb
    jecxz $
    a32 loop $
    a32 xlatb
    fs mov eax, [ebp+esi]

; ---- the x87: the 8087 to the 387 ---------------------------------------
%macro arith 1
    %1 dword [bx]
    %1 qword [si+8]
    %1 st0, st3
    %1 st5, st0
%endmacro
    arith fadd
    arith fmul
    arith fsub
    arith fsubr
    arith fdiv
    arith fdivr
    fcom dword [bx]
    fcom qword [si]
    fcom st2
    fcomp dword [bx]
    fcomp qword [si]
    fcomp st3
    fcompp
    fiadd word [bx]
    fiadd dword [bx]
    fimul word [si]
    fimul dword [si]
    fisub word [di]
    fisubr dword [di]
    fidiv word [bp+2]
    fidivr dword [bp+4]
    ficom word [bx]
    ficomp dword [bx]
    fld dword [bx]
    fld qword [bx]
    fld tword [bx]
    fld st1
    fst dword [si]
    fst qword [si]
    fst st2
    fstp dword [di]
    fstp qword [di]
    fstp tword [di]
    fstp st3
    fild word [bx]
    fild dword [bx]
    fild qword [bx]
    fist word [si]
    fist dword [si]
    fistp word [di]
    fistp dword [di]
    fistp qword [di]
    fbld [bx]
    fbstp [si]
    fxch st1
    fxch st7
    faddp st1, st0
    fmulp st2, st0
    fsubp st3, st0
    fsubrp st4, st0
    fdivp st5, st0
    fdivrp st6, st0
    ffree st4
    fnop
    fchs
    fabs
    ftst
    fxam
    fld1
    fldl2t
    fldl2e
    fldpi
    fldlg2
    fldln2
    fldz
    f2xm1
    fyl2x
    fptan
    fpatan
    fxtract
    fdecstp
    fincstp
    fprem
    fyl2xp1
    fsqrt
    frndint
    fscale
    fldcw [bx]
    fnstcw [bx]
    fstcw [si]
    fldenv [bx]
    fnstenv [si]
    fstenv [di]
    frstor [bx]
    fnsave [si]
    fsave [di]
    fnstsw [bx]
    fstsw [si]
    fninit
    finit
    fnclex
    fclex
    fneni                       ; the 8087's; a no-op on the 287 and 387
    feni
    fndisi
    fdisi
    fsetpm                      ; the 287's; a no-op on the 387
    fnstsw ax                   ; the 287 and 387
    fstsw ax
    fprem1                      ; the 387
    fsincos
    fsin
    fcos
    fucom st1
    fucomp st2
    fucompp
    fld dword [es:bx]
    fstp qword [ebx+ecx*4]
    fild dword [eax]
    hlt
