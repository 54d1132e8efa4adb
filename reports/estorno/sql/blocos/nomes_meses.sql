-- Month names in Portuguese capitals, blank-filled to nine characters, whatever the
-- server's language.
nomes_meses (numero, nome) AS NOT MATERIALIZED (
    VALUES (1, 'JANEIRO  '), (2, 'FEVEREIRO'), (3, 'MARÇO    '), (4, 'ABRIL    '),
           (5, 'MAIO     '), (6, 'JUNHO    '), (7, 'JULHO    '), (8, 'AGOSTO   '),
           (9, 'SETEMBRO '), (10, 'OUTUBRO  '), (11, 'NOVEMBRO '), (12, 'DEZEMBRO ')
)
