-- Demo data: CALL brexo_demo.gerar(size) fills the host database with companies, registers,
-- rules and a year (2026) of outgoing (about `size` lines) and incoming (about half as many)
-- document lines, then the apportionment run's classified lines and calculation memory.
-- Everything is a function of the size: the same size gives the same data.
--
-- Companies: 1 and 2 share one CNPJ (2's is stored with blanks around it), 3 and 125 have
-- their own, 4 has an empty one; 1 is the demo company and has a BMP logo and demo codes
-- for the E111 line of the EFD. The login brexo_app may see all of them and print the
-- reversal report.
--
-- Besides the bulk, a few documents of company 1 show the edges on purpose: a sale on
-- 31/03 at midnight and one later that day (both count in March), a
-- purchase return issued 31/01 that leaves on 01/02, an incoming line with a zero ICMS base
-- but some ICMS, one of an excluded material, one issued in April and entered in May,
-- cancelled and denied documents. The apportionment run was made for January to November
-- (company 2 only from March; company 125 never), so December shows zeros.

CREATE SCHEMA IF NOT EXISTS brexo_demo;

-- A number in [0, 1) that depends only on (n, sal).
CREATE OR REPLACE FUNCTION brexo_demo.aleatorio(n bigint, sal integer) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT (hashint8extended(n, sal) & 2147483647)::double precision / 2147483648.0
$$;

-- x as n little-endian bytes.
CREATE OR REPLACE FUNCTION brexo_demo.le(x bigint, n integer) RETURNS bytea
LANGUAGE sql IMMUTABLE AS $$
    SELECT string_agg(decode(lpad(to_hex((x >> (8 * i)) & 255), 2, '0'), 'hex'), ''::bytea ORDER BY i)
      FROM generate_series(0, n - 1) AS i
$$;

-- A 128 x 50 24-bit Windows bitmap: a golden wheat disc and three green bars on white.
CREATE OR REPLACE FUNCTION brexo_demo.logotipo() RETURNS bytea
LANGUAGE sql IMMUTABLE AS $$
    WITH pixels AS (
        SELECT y, x,
               CASE
                   WHEN (x - 25) * (x - 25) + (y - 25) * (y - 25) <= 400 THEN
                       CASE WHEN (x - 25) * (x - 25) + (y - 25) * (y - 25) >= 300
                            THEN ARRAY[40, 110, 160] ELSE ARRAY[60, 190, 240] END
                   WHEN x BETWEEN 54 AND 122 AND (y BETWEEN 30 AND 37 OR y BETWEEN 19 AND 24) THEN
                       ARRAY[50, 120, 30]
                   WHEN x BETWEEN 54 AND 100 AND y BETWEEN 10 AND 13 THEN ARRAY[50, 120, 30]
                   ELSE ARRAY[255, 255, 255]
               END AS bgr
          FROM generate_series(0, 49) AS y, generate_series(0, 127) AS x
    ),
    imagem AS (
        -- rows bottom-up, as bitmaps store them; 128 * 3 bytes need no row padding
        SELECT string_agg(decode(lpad(to_hex(bgr[1]), 2, '0') || lpad(to_hex(bgr[2]), 2, '0')
                                 || lpad(to_hex(bgr[3]), 2, '0'), 'hex'), ''::bytea ORDER BY y, x) AS b
          FROM pixels
    )
    SELECT 'BM'::bytea || brexo_demo.le(54 + length(b), 4) || brexo_demo.le(0, 4) || brexo_demo.le(54, 4)
           || brexo_demo.le(40, 4) || brexo_demo.le(128, 4) || brexo_demo.le(50, 4)
           || brexo_demo.le(1, 2) || brexo_demo.le(24, 2) || brexo_demo.le(0, 4)
           || brexo_demo.le(length(b), 4) || brexo_demo.le(2835, 4) || brexo_demo.le(2835, 4)
           || brexo_demo.le(0, 4) || brexo_demo.le(0, 4) || b
      FROM imagem
$$;

CREATE OR REPLACE PROCEDURE brexo_demo.gerar(p_tamanho integer)
LANGUAGE plpgsql AS $$
DECLARE
    v_docs_saida   integer := round(GREATEST(p_tamanho, 0) / 3.0);
    v_docs_entrada integer := round(GREATEST(p_tamanho, 0) / 6.0);
    v_mes          integer;
BEGIN
    -- Bulk loading: the data are consistent by construction, so a superuser skips the
    -- foreign-key triggers (a million checks); nobody else may, and then they run.
    PERFORM set_config('jit', 'off', true);
    IF (SELECT rolsuper FROM pg_roles WHERE rolname = current_user) THEN
        PERFORM set_config('session_replication_role', 'replica', true);
    END IF;
    TRUNCATE brexo_fis.estorno_cred_prop_sai_benef, brexo_fis.memoria_calc_imposto_estornar,
             brexo_fis.estorno_proprio_material_esc, brexo_fis.estorno_categoria_escriturada,
             brexo_fis.estorno_proprio_material_dev, brexo_fis.estorno_categoria_devolucao,
             brexo_fis.estorno_consumo_proprio, brexo_fis.estorno_faturamento_efetivo,
             brexo_fis.item_nota_fiscal_saida, brexo_fis.nota_fiscal_saida,
             brexo_fis.item_nota_fiscal_entrada, brexo_fis.nota_fiscal_entrada,
             brexo_ven.item_grupo_icms, brexo_ven.produto, brexo_ven.grupo_icms,
             brexo_ven.categoria_pedido, brexo_fis.categoria_entrada, brexo_mat.material,
             brexo_mat.estado, brexo_mat.regiao_uf, brexo.usuario_empresa,
             brexo_fis.estorno_ajuste_apuracao, brexo_fis.empresa
             CASCADE;
    DELETE FROM brexo.direito_acesso WHERE usuario = 'brexo_app';

    ---------------------------------------------------------------- companies and rights
    INSERT INTO brexo_fis.empresa (codigo_empresa, razao_social, cgc, logotipo) VALUES
        (1, 'Indústria de Alimentos São João Ltda.', '11.222.333/0001-81', brexo_demo.logotipo()),
        (2, 'São João Distribuição e Logística Ltda.', '  11.222.333/0001-81 ', NULL),
        (3, 'Panificadora Paraná Comércio de Pães Ltda.', '44.555.666/0001-81', NULL),
        (4, 'Laticínios Açaí do Pará S.A.', '', NULL),
        (125, 'Moinho Três Corações Indústria e Comércio Eireli', '77.888.999/0001-81', NULL);
    INSERT INTO brexo.usuario_empresa (usuario, codigo_empresa)
    SELECT 'brexo_app', codigo_empresa FROM brexo_fis.empresa;
    INSERT INTO brexo.direito_acesso (usuario, janela, acao)
    VALUES ('brexo_app', 'F_REstornoConsumoProprio', 'print');
    -- E111 codes of the demo company: of the right form, but no state's real codes.
    INSERT INTO brexo_fis.estorno_ajuste_apuracao
           (codigo_empresa, tipo, cod_aj_apur, descr_compl_aj, observacao) VALUES
        (1, 'CONSUMO', 'SP019998', 'DEMONSTRAÇÃO - Estorno de crédito - consumo próprio',
         'Código de demonstração, não vale na EFD: use o da tabela 5.1.1 da UF da empresa.'),
        (1, 'CREDITO', 'SP019999', 'DEMONSTRAÇÃO - Estorno de crédito - saídas beneficiadas',
         'Código de demonstração, não vale na EFD: use o da tabela 5.1.1 da UF da empresa.');

    ---------------------------------------------------------------- states and regions
    INSERT INTO brexo_mat.regiao_uf VALUES
        (1, 'Operações internas (SP)'),
        (2, 'Interestaduais a 12% (Sul e Sudeste, exceto ES)'),
        (3, 'Interestaduais a 7% (Norte, Nordeste, Centro-Oeste e ES)');
    INSERT INTO brexo_mat.estado (uf, nome, codigo_regiao_uf) VALUES
        ('SP', 'São Paulo', 1), ('MG', 'Minas Gerais', 2), ('RJ', 'Rio de Janeiro', 2),
        ('PR', 'Paraná', 2), ('SC', 'Santa Catarina', 2), ('RS', 'Rio Grande do Sul', 2),
        ('ES', 'Espírito Santo', 3), ('BA', 'Bahia', 3), ('PE', 'Pernambuco', 3),
        ('CE', 'Ceará', 3), ('GO', 'Goiás', 3), ('DF', 'Distrito Federal', 3),
        ('MT', 'Mato Grosso', 3), ('MS', 'Mato Grosso do Sul', 3), ('PA', 'Pará', 3),
        ('AM', 'Amazonas', 3), ('MA', 'Maranhão', 3), ('PB', 'Paraíba', 3),
        ('RN', 'Rio Grande do Norte', 3), ('AL', 'Alagoas', 3), ('SE', 'Sergipe', 3),
        ('PI', 'Piauí', 3), ('TO', 'Tocantins', 3), ('RO', 'Rondônia', 3),
        ('AC', 'Acre', 3), ('AP', 'Amapá', 3), ('RR', 'Roraima', 3);

    ---------------------------------------------------------------- materials and products
    INSERT INTO brexo_ven.grupo_icms VALUES
        (1, 'Tributação integral'),
        (2, 'Redução de base de cálculo (cesta básica)'),
        (3, 'Isenção');

    -- finished goods: fifteen lines in four packings, each sold as one product
    INSERT INTO brexo_mat.material (codigo_material, descricao, unidade, ncm)
    SELECT 10000 + (b.n - 1) * 4 + t.n, b.nome || ' ' || t.nome, t.unidade, b.ncm
      FROM (VALUES (1, 'Biscoito cream cracker', '19053100'),
                   (2, 'Biscoito recheado de chocolate', '19053100'),
                   (3, 'Biscoito de maisena', '19053100'),
                   (4, 'Bolacha água e sal', '19053100'),
                   (5, 'Wafer de morango', '19053200'),
                   (6, 'Rosquinha de coco', '19053100'),
                   (7, 'Pão de forma tradicional', '19059010'),
                   (8, 'Pão de forma integral', '19059010'),
                   (9, 'Bolo de laranja', '19059090'),
                   (10, 'Torrada multigrãos', '19054000'),
                   (11, 'Macarrão espaguete', '19021900'),
                   (12, 'Macarrão parafuso', '19021900'),
                   (13, 'Farinha de trigo tipo 1', '11010010'),
                   (14, 'Mistura para bolo de fubá', '19012000'),
                   (15, 'Cookie de aveia e mel', '19053100')) AS b (n, nome, ncm),
           (VALUES (1, '200 g', 'PC'), (2, '400 g', 'PC'), (3, '1 kg', 'PC'),
                   (4, 'caixa com 12', 'CX')) AS t (n, nome, unidade);
    -- goods bought for resale
    INSERT INTO brexo_mat.material (codigo_material, descricao, unidade, ncm) VALUES
        (50001, 'Achocolatado em pó 400 g', 'PC', '18069000'),
        (50002, 'Café torrado e moído 500 g', 'PC', '09012100'),
        (50003, 'Leite condensado 395 g', 'UN', '04029900');
    INSERT INTO brexo_ven.produto (codigo_produto, codigo_material, descricao, sequencial_grupo_icms)
    SELECT 1000 + row_number() OVER (ORDER BY codigo_material), codigo_material, descricao,
           CASE WHEN descricao LIKE 'Farinha%' THEN 3
                WHEN descricao LIKE 'Pão%' OR descricao LIKE 'Macarrão%' THEN 2
                ELSE 1 END
      FROM brexo_mat.material;
    -- raw materials, packaging, use and consumption, fixed assets, energy
    INSERT INTO brexo_mat.material (codigo_material, descricao, unidade, ncm) VALUES
        (20001, 'Farinha de trigo especial (saco 50 kg)', 'SC', '11010010'),
        (20002, 'Açúcar cristal (saco 50 kg)', 'SC', '17019900'),
        (20003, 'Gordura vegetal hidrogenada', 'KG', '15162000'),
        (20004, 'Chocolate em pó 50%', 'KG', '18061000'),
        (20005, 'Leite em pó integral', 'KG', '04022110'),
        (20006, 'Ovo líquido pasteurizado', 'KG', '04089900'),
        (20007, 'Fermento biológico seco', 'KG', '21021090'),
        (20008, 'Sal refinado', 'KG', '25010020'),
        (20009, 'Coco ralado desidratado', 'KG', '08011100'),
        (20010, 'Essência de baunilha', 'LT', '33021000'),
        (20011, 'Aveia em flocos', 'KG', '11041200'),
        (20012, 'Mel de abelha', 'KG', '04090000'),
        (20013, 'Fubá mimoso', 'KG', '11022000'),
        (20014, 'Polpa de morango', 'KG', '20089900'),
        (20015, 'Óleo de soja refinado', 'LT', '15079011'),
        (30001, 'Filme BOPP metalizado (bobina)', 'KG', '39202019'),
        (30002, 'Caixa de papelão ondulado', 'UN', '48191000'),
        (30003, 'Bandeja plástica PET', 'UN', '39232190'),
        (30004, 'Etiqueta adesiva', 'MIL', '48211000'),
        (40001, 'Luva nitrílica (caixa com 100)', 'CX', '40151900'),
        (40002, 'Detergente alcalino industrial', 'LT', '34022000'),
        (40003, 'Papel toalha interfolhado', 'FD', '48183000'),
        (40004, 'Jaleco de brim', 'UN', '62113300'),
        (60001, 'Forno túnel a gás', 'UN', '84178090'),
        (60002, 'Empacotadora automática', 'UN', '84224090'),
        (70001, 'Energia elétrica', 'KWH', '27160000');

    ---------------------------------------------------------------- categories and ICMS rules
    INSERT INTO brexo_ven.categoria_pedido VALUES
        (1, 101, 'Venda de produção do estabelecimento'),
        (2, 102, 'Venda de mercadoria adquirida de terceiros'),
        (3, 301, 'Consumo próprio (uso e consumo)'),
        (4, 401, 'Devolução de compra para industrialização'),
        (5, 402, 'Devolução de compra para comercialização'),
        (6, 501, 'Remessa em bonificação'),
        (7, 601, 'Remessa para demonstração');
    INSERT INTO brexo_fis.categoria_entrada VALUES
        (1, 11, 'Compra de matéria-prima'),
        (2, 12, 'Compra de material de embalagem'),
        (3, 13, 'Compra de mercadoria para revenda'),
        (4, 21, 'Compra de material de uso e consumo'),
        (5, 22, 'Compra de ativo imobilizado'),
        (6, 31, 'Energia elétrica para industrialização'),
        (7, 41, 'Devolução de venda');
    -- one rule per group, order category and region: CFOP 5xxx inside the state, 6xxx outside
    INSERT INTO brexo_ven.item_grupo_icms
    SELECT g.g * 100 + c.c * 10 + r.r, g.g, c.c, r.r,
           (CASE WHEN r.r = 1 THEN 5000 ELSE 6000 END) + c.cfop,
           CASE WHEN c.c = 7 THEN '050' WHEN g.g = 3 THEN '040' WHEN g.g = 2 THEN '020' ELSE '000' END,
           CASE WHEN c.c = 7 OR g.g = 3 THEN 0 WHEN r.r = 1 THEN 18 WHEN r.r = 2 THEN 12 ELSE 7 END,
           CASE WHEN g.g = 2 AND c.c <> 7 THEN 33.3333 ELSE 0 END
      FROM generate_series(1, 3) AS g (g),
           (VALUES (1, 101), (2, 102), (3, 949), (4, 201), (5, 202), (6, 910), (7, 912)) AS c (c, cfop),
           generate_series(1, 3) AS r (r);

    -- own consumption: every rule of category 301; effective billing: the sales
    INSERT INTO brexo_fis.estorno_consumo_proprio (sequencial_item_grupo_icms)
    SELECT sequencial_item_grupo_icms FROM brexo_ven.item_grupo_icms
     WHERE sequencial_categoria_pedido = 3 ORDER BY 1;
    INSERT INTO brexo_fis.estorno_faturamento_efetivo (sequencial_item_grupo_icms)
    SELECT sequencial_item_grupo_icms FROM brexo_ven.item_grupo_icms
     WHERE sequencial_categoria_pedido IN (1, 2) ORDER BY 1;
    -- booked credit: raw material, packaging, resale goods, energy; salt and coconut excluded
    -- from raw material
    INSERT INTO brexo_fis.estorno_categoria_escriturada (id_estorno_cat_escriturada, sequencial_categoria_entrada)
    VALUES (1, 1), (2, 2), (3, 3), (4, 6);
    INSERT INTO brexo_fis.estorno_proprio_material_esc (id_estorno_cat_escriturada, codigo_material)
    VALUES (1, 20008), (1, 20009);
    -- returns: purchase returns; salt excluded from those for manufacturing
    INSERT INTO brexo_fis.estorno_categoria_devolucao (id_estorno_cat_devolucao, sequencial_categoria_pedido)
    VALUES (1, 4), (2, 5);
    INSERT INTO brexo_fis.estorno_proprio_material_dev (id_estorno_cat_devolucao, codigo_material)
    VALUES (1, 20008);

    ---------------------------------------------------------------- what a document line may carry
    -- pool of materials per kind of document, with a unit price
    CREATE TEMP TABLE demo_sortimento ON COMMIT DROP AS
    SELECT tipo, row_number() OVER (PARTITION BY tipo ORDER BY m.codigo_material) AS indice,
           m.codigo_material, p.codigo_produto, m.descricao, p.sequencial_grupo_icms,
           round((2 + brexo_demo.aleatorio(m.codigo_material::bigint, 11) * 38)::numeric, 2)
               * CASE WHEN m.descricao LIKE '%caixa com 12' THEN 10 ELSE 1 END AS preco
      FROM brexo_mat.material m
      LEFT JOIN brexo_ven.produto p ON p.codigo_material = m.codigo_material
      JOIN (VALUES ('producao', 10000, 19999), ('revenda', 50000, 59999),
                   ('insumo', 20000, 39999), ('consumo', 40000, 49999),
                   ('ativo', 60000, 69999), ('energia', 70000, 79999)) AS t (tipo, de, ate)
        ON m.codigo_material BETWEEN t.de AND t.ate;
    CREATE TEMP TABLE demo_tamanho_sortimento ON COMMIT DROP AS
    SELECT tipo, count(*) AS itens FROM demo_sortimento GROUP BY tipo;
    ANALYZE demo_sortimento, demo_tamanho_sortimento;

    ---------------------------------------------------------------- outgoing documents
    -- spread evenly over 2026 at midnight; most leave the same day, some one to three days later
    CREATE TEMP TABLE demo_saida ON COMMIT DROP AS
    SELECT d AS id_nota_fiscal,
           CASE WHEN r.e < 0.45 THEN 1 WHEN r.e < 0.65 THEN 2 WHEN r.e < 0.80 THEN 3
                WHEN r.e < 0.88 THEN 4 ELSE 125 END AS codigo_empresa,
           timestamp '2026-01-01' + ((d - 1) * 365 / v_docs_saida) * interval '1 day' AS data_emissao,
           CASE WHEN r.s < 0.75 THEN 0 WHEN r.s < 0.95 THEN 1 WHEN r.s < 0.99 THEN 2 ELSE 3 END AS dias_saida,
           CASE WHEN r.c < 0.70 THEN 1 WHEN r.c < 0.82 THEN 2 WHEN r.c < 0.88 THEN 3
                WHEN r.c < 0.92 THEN 4 WHEN r.c < 0.94 THEN 5 WHEN r.c < 0.97 THEN 6 ELSE 7 END
               AS categoria,
           CASE WHEN r.x < 0.02 THEN 'C' WHEN r.x < 0.024 THEN 'G' ELSE 'A' END AS situacao_nfe,
           (ARRAY['SP','MG','RJ','PR','SC','RS','ES','BA','PE','CE','GO','DF','MT','MS','PA','AM',
                  'MA','PB','RN','AL','SE','PI','TO','RO','AC','AP','RR'])
               [CASE WHEN r.u < 0.5 THEN 1 ELSE 2 + floor((r.u - 0.5) * 2 * 26)::integer END] AS uf,
           1 + floor(r.n * 5)::integer AS itens
      FROM generate_series(1, v_docs_saida) AS d
     CROSS JOIN LATERAL (SELECT brexo_demo.aleatorio(d, 1) AS e, brexo_demo.aleatorio(d, 2) AS s,
                                brexo_demo.aleatorio(d, 3) AS c, brexo_demo.aleatorio(d, 4) AS x,
                                brexo_demo.aleatorio(d, 5) AS u, brexo_demo.aleatorio(d, 6) AS n) AS r;
    -- own consumption stays inside the state
    UPDATE demo_saida SET uf = 'SP' WHERE categoria = 3;
    ANALYZE demo_saida;

    INSERT INTO brexo_fis.nota_fiscal_saida
           (id_nota_fiscal, codigo_empresa, documento, especie, serie, data_emissao, data_saida,
            situacao_nfe, uf_cliente)
    SELECT id_nota_fiscal, codigo_empresa,
           row_number() OVER (PARTITION BY codigo_empresa ORDER BY id_nota_fiscal),
           'NFE', '1', data_emissao, data_emissao + dias_saida * interval '1 day', situacao_nfe, uf
      FROM demo_saida;

    INSERT INTO brexo_fis.item_nota_fiscal_saida
           (id_nota_fiscal, sequencial_item, sequencial_categoria_pedido, codigo_material,
            codigo_produto, descricao, cfop, cst_icms, valor_contabil, base_calculo_icms,
            aliquota_icms, aliquota_reducao_icms, valor_icms)
    SELECT d.id_nota_fiscal, i.n, d.categoria, s.codigo_material, s.codigo_produto, s.descricao,
           COALESCE(ig.cfop, CASE WHEN e.codigo_regiao_uf = 1 THEN 5000 ELSE 6000 END
                             + CASE d.categoria WHEN 4 THEN 201 ELSE 202 END),
           COALESCE(ig.cst_icms, '000'), v.valor,
           round(v.valor * (1 - v.reducao / 100) * sign(v.aliquota), 2),
           v.aliquota, v.reducao,
           round(round(v.valor * (1 - v.reducao / 100), 2) * v.aliquota / 100, 2)
      FROM demo_saida d
     CROSS JOIN LATERAL generate_series(1, d.itens) AS i (n)
      JOIN demo_tamanho_sortimento t
        ON t.tipo = CASE WHEN d.categoria IN (2, 5) THEN 'revenda'
                         WHEN d.categoria = 4 THEN 'insumo' ELSE 'producao' END
      JOIN demo_sortimento s
        ON s.tipo = t.tipo
       AND s.indice = 1 + floor(brexo_demo.aleatorio(d.id_nota_fiscal * 8 + i.n, 7) * t.itens)
      JOIN brexo_mat.estado e ON e.uf = d.uf
      LEFT JOIN brexo_ven.item_grupo_icms ig
        ON ig.sequencial_grupo_icms = s.sequencial_grupo_icms
       AND ig.sequencial_categoria_pedido = d.categoria
       AND ig.destino = e.codigo_regiao_uf
     CROSS JOIN LATERAL (
           SELECT round(s.preco * (CASE WHEN d.categoria = 3 THEN 1 + floor(brexo_demo.aleatorio(d.id_nota_fiscal * 8 + i.n, 8) * 60)
                                        WHEN d.categoria IN (6, 7) THEN 1 + floor(brexo_demo.aleatorio(d.id_nota_fiscal * 8 + i.n, 8) * 12)
                                        WHEN d.categoria IN (4, 5) THEN 5 * (1 + floor(brexo_demo.aleatorio(d.id_nota_fiscal * 8 + i.n, 8) * 20))
                                        ELSE 1 + floor(brexo_demo.aleatorio(d.id_nota_fiscal * 8 + i.n, 8) * 240) END)::numeric, 2) AS valor,
                  COALESCE(ig.aliquota_icms, CASE e.codigo_regiao_uf WHEN 1 THEN 18 WHEN 2 THEN 12 ELSE 7 END) AS aliquota,
                  COALESCE(ig.aliquota_reducao_icms, 0) AS reducao) AS v;

    ---------------------------------------------------------------- incoming documents
    -- issued from 27/12/2025 on, entered up to six days later
    CREATE TEMP TABLE demo_entrada ON COMMIT DROP AS
    SELECT 5000000 + d AS id_nota_fiscal,
           CASE WHEN r.e < 0.45 THEN 1 WHEN r.e < 0.65 THEN 2 WHEN r.e < 0.80 THEN 3
                WHEN r.e < 0.88 THEN 4 ELSE 125 END AS codigo_empresa,
           timestamp '2025-12-27' + ((d - 1) * 370 / v_docs_entrada) * interval '1 day' AS data_emissao,
           floor(r.s * 7)::integer AS dias_entrada,
           CASE WHEN r.c < 0.45 THEN 1 WHEN r.c < 0.57 THEN 2 WHEN r.c < 0.67 THEN 3
                WHEN r.c < 0.82 THEN 4 WHEN r.c < 0.84 THEN 5 WHEN r.c < 0.90 THEN 6 ELSE 7 END
               AS categoria,
           CASE WHEN r.x < 0.01 THEN 'C' ELSE 'A' END AS situacao_nfe,
           CASE WHEN r.u < 0.6 THEN 18 WHEN r.u < 0.8 THEN 12 ELSE 7 END AS aliquota,
           1 + floor(r.n * 5)::integer AS itens,
           (ARRAY['61.585.865/0001-51', '02.916.265/0001-60', '60.409.075/0001-52',
                  '33.009.911/0001-39', '89.850.341/0001-60'])[1 + floor(r.u * 5)::integer] AS cnpj_emitente,
           1 + floor(brexo_demo.aleatorio(d, 17) * 899999)::integer AS documento
      FROM generate_series(1, v_docs_entrada) AS d
     CROSS JOIN LATERAL (SELECT brexo_demo.aleatorio(d, 11) AS e, brexo_demo.aleatorio(d, 12) AS s,
                                brexo_demo.aleatorio(d, 13) AS c, brexo_demo.aleatorio(d, 14) AS x,
                                brexo_demo.aleatorio(d, 15) AS u, brexo_demo.aleatorio(d, 16) AS n) AS r;
    UPDATE demo_entrada SET itens = 1 WHERE categoria = 6;
    ANALYZE demo_entrada;

    INSERT INTO brexo_fis.nota_fiscal_entrada
           (id_nota_fiscal, codigo_empresa, cnpj_emitente, documento, especie, serie, data_emissao,
            data_entrada, situacao_nfe)
    SELECT id_nota_fiscal, codigo_empresa, cnpj_emitente, documento, 'NFE', '1', data_emissao,
           data_emissao + dias_entrada * interval '1 day', situacao_nfe
      FROM demo_entrada;

    INSERT INTO brexo_fis.item_nota_fiscal_entrada
           (id_nota_fiscal, sequencial_item, sequencial_categoria_entrada, codigo_material,
            codigo_produto, descricao, cfop, cst_icms, valor_contabil, base_calculo_icms,
            aliquota_icms, aliquota_reducao_icms, valor_icms)
    SELECT d.id_nota_fiscal, i.n, d.categoria, s.codigo_material, s.codigo_produto, s.descricao,
           (CASE WHEN d.aliquota = 18 THEN 1000 ELSE 2000 END)
           + CASE d.categoria WHEN 1 THEN 101 WHEN 2 THEN 101 WHEN 3 THEN 102 WHEN 4 THEN 556
                              WHEN 5 THEN 551 WHEN 6 THEN 252 ELSE 201 END,
           v.cst, v.valor,
           CASE WHEN v.cst = '040' THEN 0 ELSE v.valor END,
           CASE WHEN v.cst = '040' THEN 0 ELSE d.aliquota END, 0,
           CASE WHEN v.cst = '040' THEN 0 ELSE round(v.valor * d.aliquota / 100, 2) END
      FROM demo_entrada d
     CROSS JOIN LATERAL generate_series(1, d.itens) AS i (n)
      JOIN demo_tamanho_sortimento t
        ON t.tipo = CASE d.categoria WHEN 1 THEN 'insumo' WHEN 2 THEN 'insumo' WHEN 3 THEN 'revenda'
                                     WHEN 4 THEN 'consumo' WHEN 5 THEN 'ativo' WHEN 6 THEN 'energia'
                                     ELSE 'producao' END
      JOIN demo_sortimento s
        ON s.tipo = t.tipo
       AND s.indice = 1 + floor(brexo_demo.aleatorio(d.id_nota_fiscal * 8 + i.n, 18) * t.itens)
     CROSS JOIN LATERAL (
           SELECT round(s.preco * CASE d.categoria WHEN 5 THEN 2000 WHEN 6 THEN 800 ELSE 40 END
                        * (1 + floor(brexo_demo.aleatorio(d.id_nota_fiscal * 8 + i.n, 19) * 25))::numeric, 2) AS valor,
                  CASE WHEN brexo_demo.aleatorio(d.id_nota_fiscal * 8 + i.n, 20) < 0.05 THEN '040'
                       ELSE '000' END AS cst) AS v;

    ---------------------------------------------------------------- the edges, on company 1
    INSERT INTO brexo_fis.nota_fiscal_saida
           (id_nota_fiscal, codigo_empresa, documento, especie, serie, data_emissao, data_saida,
            situacao_nfe, uf_cliente)
    VALUES (9000001, 1, 900001, 'NFE', '2', '2026-03-31 00:00:00', '2026-03-31 00:00:00', 'A', 'SP'),
           (9000002, 1, 900002, 'NFE', '2', '2026-03-31 17:45:00', '2026-03-31 17:45:00', 'A', 'SP'),
           (9000003, 1, 900003, 'NFE', '2', '2026-01-31 00:00:00', '2026-02-01 00:00:00', 'A', 'PR'),
           (9000004, 1, 900004, 'NFE', '2', '2026-05-12 00:00:00', '2026-05-12 00:00:00', 'C', 'SP'),
           (9000005, 1, 900005, 'NFE', '2', '2026-05-13 00:00:00', '2026-05-13 00:00:00', 'G', 'BA');
    INSERT INTO brexo_fis.item_nota_fiscal_saida
           (id_nota_fiscal, sequencial_item, sequencial_categoria_pedido, codigo_material,
            codigo_produto, descricao, cfop, cst_icms, valor_contabil, base_calculo_icms,
            aliquota_icms, aliquota_reducao_icms, valor_icms)
    VALUES (9000001, 1, 1, 10001, 1001, 'Biscoito cream cracker 200 g', 5101, '000', 1250.00, 1250.00, 18, 0, 225.00),
           (9000002, 1, 1, 10001, 1001, 'Biscoito cream cracker 200 g', 5101, '000', 980.00, 980.00, 18, 0, 176.40),
           (9000003, 1, 4, 20002, NULL, 'Açúcar cristal (saco 50 kg)', 6201, '000', 3400.00, 3400.00, 12, 0, 408.00),
           (9000003, 2, 4, 20008, NULL, 'Sal refinado', 6201, '000', 600.00, 600.00, 12, 0, 72.00),
           (9000004, 1, 3, 10002, 1002, 'Biscoito cream cracker 400 g', 5949, '000', 310.00, 310.00, 18, 0, 55.80),
           (9000005, 1, 1, 10005, 1005, 'Biscoito recheado de chocolate 200 g', 6101, '000', 5300.00, 5300.00, 7, 0, 371.00);
    INSERT INTO brexo_fis.nota_fiscal_entrada
           (id_nota_fiscal, codigo_empresa, cnpj_emitente, documento, especie, serie, data_emissao,
            data_entrada, situacao_nfe)
    VALUES (9500001, 1, '61.585.865/0001-51', 77001, 'NFE', '1', '2026-06-10 00:00:00', '2026-06-10 00:00:00', 'A'),
           (9500002, 1, '02.916.265/0001-60', 77002, 'NFE', '1', '2026-04-29 00:00:00', '2026-05-02 00:00:00', 'A'),
           (9500003, 1, '60.409.075/0001-52', 77003, 'NFE', '1', '2026-06-15 00:00:00', '2026-06-15 00:00:00', 'C');
    INSERT INTO brexo_fis.item_nota_fiscal_entrada
           (id_nota_fiscal, sequencial_item, sequencial_categoria_entrada, codigo_material,
            codigo_produto, descricao, cfop, cst_icms, valor_contabil, base_calculo_icms,
            aliquota_icms, aliquota_reducao_icms, valor_icms)
    VALUES (9500001, 1, 1, 20001, NULL, 'Farinha de trigo especial (saco 50 kg)', 1101, '000', 8000.00, 0, 18, 0, 150.00),
           (9500001, 2, 1, 20008, NULL, 'Sal refinado', 1101, '000', 900.00, 900.00, 18, 0, 162.00),
           (9500002, 1, 1, 20002, NULL, 'Açúcar cristal (saco 50 kg)', 2101, '000', 12000.00, 12000.00, 12, 0, 1440.00),
           (9500003, 1, 1, 20004, NULL, 'Chocolate em pó 50%', 1101, '000', 4500.00, 4500.00, 18, 0, 810.00);

    ---------------------------------------------------------------- the apportionment run
    -- Classified lines of the months each company ran: incoming input ICMS (0), ICMS of
    -- purchase returns (1), benefited sales (2: reduced base or exempt) and every sale (3),
    -- in the month of their exit or entry.
    CREATE TEMP TABLE demo_apuracao ON COMMIT DROP AS
    SELECT e.codigo_empresa, m AS mes
      FROM brexo_fis.empresa e, generate_series(1, 11) AS m
     WHERE e.codigo_empresa IN (1, 3, 4) OR (e.codigo_empresa = 2 AND m >= 3);
    ANALYZE demo_apuracao;

    INSERT INTO brexo_fis.estorno_cred_prop_sai_benef
           (codigo_empresa, ano, mes, tipo, id_nota_fiscal, documento, especie, serie,
            data_emissao, data_saida_entrada, categoria, sequencial_categoria_pedido,
            descricao_categoria_pedido, codigo_material, codigo_produto, descricao, cst_icms,
            cfop, valor_contabil, base_calculo_icms, aliquota_icms, aliquota_reducao_icms,
            valor_icms, escriturado, devolucao, consumo_proprio, faturamento)
    SELECT l.codigo_empresa, extract(year FROM l.data_saida_entrada),
           to_char(l.data_saida_entrada, 'MM'), k.tipo, l.id_nota_fiscal, l.documento,
           l.especie, l.serie, l.data_emissao, l.data_saida_entrada, l.categoria,
           l.sequencial_categoria, l.descricao_categoria, l.codigo_material, l.codigo_produto,
           l.descricao, l.cst_icms, l.cfop, l.valor_contabil, l.base_calculo_icms,
           l.aliquota_icms, l.aliquota_reducao_icms, l.valor_icms,
           CASE k.tipo WHEN 0 THEN l.valor_icms ELSE 0 END,
           CASE k.tipo WHEN 1 THEN l.valor_icms ELSE 0 END,
           CASE k.tipo WHEN 2 THEN l.valor_contabil ELSE 0 END,
           CASE k.tipo WHEN 3 THEN l.valor_contabil ELSE 0 END
      FROM (SELECT nei.*, nei.sequencial_categoria_entrada AS sequencial_categoria,
                   nei.descricao_categoria_entrada AS descricao_categoria, 'E' AS origem
              FROM brexo_fis.v_nota_entrada_icms nei
             WHERE nei.sequencial_categoria_entrada IN (1, 2, 3, 6)
            UNION ALL
            SELECT nsi.id_nota_fiscal, nsi.sequencial_item, nsi.codigo_empresa, nsi.documento,
                   nsi.especie, nsi.serie, nsi.data_emissao, nsi.data_saida_entrada,
                   nsi.situacao_nfe, nsi.sequencial_categoria_pedido, nsi.categoria,
                   nsi.descricao_categoria_pedido, nsi.codigo_material, nsi.codigo_produto,
                   nsi.descricao, nsi.cfop, nsi.cst_icms, nsi.valor_contabil,
                   nsi.base_calculo_icms, nsi.aliquota_icms, nsi.aliquota_reducao_icms,
                   nsi.valor_icms, nsi.sequencial_categoria_pedido, nsi.descricao_categoria_pedido, 'S'
              FROM brexo_fis.v_nota_saida_icms nsi
             WHERE nsi.sequencial_categoria_pedido IN (1, 2, 4, 5)) AS l
      JOIN demo_apuracao a
        ON a.codigo_empresa = l.codigo_empresa
       AND a.mes = extract(month FROM l.data_saida_entrada)
       AND extract(year FROM l.data_saida_entrada) = 2026
      JOIN (VALUES (0), (1), (2), (3)) AS k (tipo)
        ON CASE WHEN l.origem = 'E' THEN k.tipo = 0 AND l.base_calculo_icms > 0
                WHEN l.sequencial_categoria IN (4, 5) THEN k.tipo = 1 AND l.base_calculo_icms > 0
                WHEN k.tipo = 2 THEN l.cst_icms IN ('020', '040', '041')
                ELSE k.tipo = 3 END
     WHERE l.situacao_nfe NOT IN ('C', 'G');

    -- A line of company 3 entered on 02/01/2026 that the December 2025 run classified late.
    INSERT INTO brexo_fis.estorno_cred_prop_sai_benef
           (codigo_empresa, ano, mes, tipo, id_nota_fiscal, documento, especie, serie,
            data_emissao, data_saida_entrada, categoria, sequencial_categoria_pedido,
            descricao_categoria_pedido, codigo_material, codigo_produto, descricao, cst_icms,
            cfop, valor_contabil, base_calculo_icms, aliquota_icms, aliquota_reducao_icms,
            valor_icms, escriturado, devolucao, consumo_proprio, faturamento)
    VALUES (3, 2025, '12', 0, 9500100, 66001, 'NFE', '1', '2025-12-29 00:00:00',
            '2026-01-02 00:00:00', 11, 1, 'Compra de matéria-prima', 20005, NULL,
            'Leite em pó integral', '000', 2101, 5200.00, 5200.00, 12, 0, 624.00, 624.00, 0, 0, 0);

    -- The calculation memory, month by month: each month's averages read the months
    -- stored before it.
    FOR v_mes IN 1 .. 11 LOOP
        INSERT INTO brexo_fis.memoria_calc_imposto_estornar
               (codigo_empresa, ano, mes, saidas_beneficiadas, media_saidas_beneficiadas,
                saidas_sem_retorno, media_saidas_sem_retorno, escriturado, devolucao, credito,
                fator, estorno, credito_apropriado, data_apuracao)
        SELECT s.codigo_empresa, 2026, s.mes, s.beneficiadas, m.beneficiadas, s.sem_retorno,
               m.sem_retorno, s.escriturado, s.devolucao, s.escriturado - s.devolucao,
               round(f.fator * 100, 6),
               round((s.escriturado - s.devolucao) * CASE WHEN f.fator = 0 THEN 1 ELSE f.fator END, 2),
               (s.escriturado - s.devolucao)
                   - round((s.escriturado - s.devolucao) * CASE WHEN f.fator = 0 THEN 1 ELSE f.fator END, 2),
               make_date(2026, v_mes, 1) + interval '1 month 4 days 18 hours'
          FROM (SELECT ec.codigo_empresa, ec.mes, sum(ec.consumo_proprio) AS beneficiadas,
                       sum(ec.faturamento) AS sem_retorno, sum(ec.escriturado) AS escriturado,
                       sum(ec.devolucao) AS devolucao
                  FROM brexo_fis.estorno_cred_prop_sai_benef ec
                 WHERE ec.ano = 2026 AND ec.mes = to_char(v_mes, 'FM00')
                 GROUP BY ec.codigo_empresa, ec.mes) AS s
         CROSS JOIN LATERAL (
               SELECT round(brexo_fis.media_creditos_proporcional(s.codigo_empresa, 2026, s.mes, s.beneficiadas, 'B'), 3) AS beneficiadas,
                      round(brexo_fis.media_creditos_proporcional(s.codigo_empresa, 2026, s.mes, s.sem_retorno, 'R'), 3) AS sem_retorno) AS m
         CROSS JOIN LATERAL (
               SELECT m.beneficiadas / CASE WHEN m.sem_retorno > 0 THEN m.sem_retorno ELSE 1 END AS fator) AS f
         ORDER BY s.codigo_empresa;
    END LOOP;

    ANALYZE brexo_fis.empresa, brexo_mat.material, brexo_mat.estado, brexo_ven.produto,
            brexo_ven.item_grupo_icms, brexo_ven.categoria_pedido, brexo_fis.categoria_entrada,
            brexo_fis.nota_fiscal_saida, brexo_fis.item_nota_fiscal_saida,
            brexo_fis.nota_fiscal_entrada, brexo_fis.item_nota_fiscal_entrada,
            brexo_fis.estorno_consumo_proprio, brexo_fis.estorno_faturamento_efetivo,
            brexo_fis.estorno_categoria_escriturada, brexo_fis.estorno_proprio_material_esc,
            brexo_fis.estorno_categoria_devolucao, brexo_fis.estorno_proprio_material_dev,
            brexo_fis.estorno_cred_prop_sai_benef, brexo_fis.memoria_calc_imposto_estornar;
END
$$;
